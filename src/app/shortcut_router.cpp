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

bool ShortcutRouter::eventFilter(QObject* watched, QEvent* event) {
    // While a menu is open the keys are its own; an open menu of the bar
    // passes the keys it does not know on to the bar, and from there they
    // would run a command behind the menu.
    if (event->type() == QEvent::KeyPress && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == window_ && !QApplication::activePopupWidget()) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) {
            if (route(QKeySequence(key->keyCombination()))) return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace velmora
