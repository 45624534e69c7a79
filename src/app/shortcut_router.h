#pragma once

#include <QKeySequence>
#include <QObject>
#include <functional>
#include <vector>

class QAction;
class QMenu;
class QWidget;

namespace velmora {

// Sends a shortcut key to the menu item that owns it. The grid's pop-up
// menu and the main menu put the same keys on their items, which Qt would
// call ambiguous, so the window routes them itself: while the grid has the
// focus a key goes first to the pop-up menu's items, otherwise and for keys
// the pop-up does not have to the main menu's. An item that is disabled, or
// sits under a disabled menu, does not run; while any menu is open, keys are
// that menu's alone. Qt's own shortcut handling never runs them.
class ShortcutRouter : public QObject {
    Q_OBJECT
  public:
    enum class Table { MainMenu, PopupMenu };

    // Watches the key presses of `window` and of every widget in it.
    ShortcutRouter(QWidget* window, std::function<bool()> gridFocused);
    ~ShortcutRouter() override;

    // `action` sits in `menu` (of the bar or the pop-up); its keys are its
    // own shortcuts, shown in the menu but never handled by Qt.
    void add(Table table, QAction* action, QMenu* menu);

    // Runs the item the key belongs to; true when one ran.
    bool route(const QKeySequence& key);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    struct Entry {
        QKeySequence key;
        QAction* action;
        QMenu* menu;
    };
    bool runFrom(const std::vector<Entry>& table, const QKeySequence& key);
    // One of the items has this key.
    bool owns(const QKeySequence& key) const;
    // A widget of the window, or of a menu opened from it.
    bool inWindow(const QObject* watched) const;

    QWidget* window_;
    std::function<bool()> gridFocused_;
    std::vector<Entry> mainMenu_;
    std::vector<Entry> popupMenu_;
};

}  // namespace velmora
