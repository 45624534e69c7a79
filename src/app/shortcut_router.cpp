#include "app/shortcut_router.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <algorithm>

namespace velmora {

ShortcutRouter::ShortcutRouter(QWidget* window, std::function<bool()> gridFocused)
    : QObject(window), window_(window), gridFocused_(std::move(gridFocused)) {
    qApp->installEventFilter(this);
}

ShortcutRouter::~ShortcutRouter() {
    qApp->removeEventFilter(this);
}

void ShortcutRouter::add(Table table, QAction* action, QMenu* menu) {
    // Shown in the menu, handled here only.
    action->setShortcutContext(Qt::WidgetShortcut);
    for (const QKeySequence& key : action->shortcuts())
        (table == Table::PopupMenu ? popupMenu_ : mainMenu_).push_back({key, action, menu});
}

bool ShortcutRouter::runFrom(const std::vector<Entry>& table, const QKeySequence& key) {
    const auto entry =
        std::find_if(table.begin(), table.end(), [&](const Entry& e) { return e.key == key; });
    if (entry == table.end()) return false;
    const bool runs =
        entry->action->isEnabled() && (!entry->menu || entry->menu->menuAction()->isEnabled());
    if (!runs) return false;
    entry->action->trigger();
    return true;
}

bool ShortcutRouter::route(const QKeySequence& key) {
    if (gridFocused_ && gridFocused_()) {
        const bool popupHasIt = std::any_of(popupMenu_.begin(), popupMenu_.end(),
                                            [&](const Entry& e) { return e.key == key; });
        if (popupHasIt) return runFrom(popupMenu_, key);
    }
    return runFrom(mainMenu_, key);
}

bool ShortcutRouter::owns(const QKeySequence& key) const {
    auto has = [&](const std::vector<Entry>& table) {
        return std::any_of(table.begin(), table.end(),
                           [&](const Entry& e) { return e.key == key; });
    };
    return has(mainMenu_) || has(popupMenu_);
}

bool ShortcutRouter::inWindow(const QObject* watched) const {
    if (!watched->isWidgetType()) return false;
    const QWidget* w = static_cast<const QWidget*>(watched)->window();
    if (w == window_) return true;
    // A menu of the bar or the pop-up menu: a window of its own, opened from ours.
    if (!qobject_cast<const QMenu*>(w)) return false;
    for (; w; w = w->parentWidget())
        if (w == window_) return true;
    return false;
}

bool ShortcutRouter::eventFilter(QObject* watched, QEvent* event) {
    const bool key = event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride;
    if (!key || !inWindow(watched)) return QObject::eventFilter(watched, event);
    auto* press = static_cast<QKeyEvent*>(event);
    if (!(press->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        return QObject::eventFilter(watched, event);
    const QKeySequence sequence(press->keyCombination());
    if (event->type() == QEvent::ShortcutOverride) {
        // Before a key is delivered, Qt offers it to the shortcuts, and there
        // an item's key counts while the menu bar has the focus (after Alt,
        // or Escape out of a menu), open menu or not: its menu's title sits
        // on the bar. Claimed here, the key comes as a key press instead.
        if (owns(sequence)) event->accept();
        return QObject::eventFilter(watched, event);
    }
    // While a menu is open the keys are its own; an open menu of the bar
    // passes the keys it does not know on to the bar, and from there they
    // would run a command behind the menu.
    if (!QApplication::activePopupWidget() && route(sequence)) return true;
    return QObject::eventFilter(watched, event);
}

}  // namespace velmora
