#pragma once

#include <QString>
#include <functional>
#include <vector>

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

namespace velmora {

class ShortcutRouter;

// The menu bar ("Plik", "Edytuj", "Kanały", "Ruch", "Dźwięk", the hidden "Pomoc", "O
// programie..."), the record table's pop-up menu and the timeline's, each item kept under its code
// name.
struct MainMenus {
    QMenu* fileMenu = nullptr;
    QAction* openAction = nullptr;
    QMenu* recentMenu = nullptr;  // "Ostatnie pliki", filled by the window
    QAction* saveAsAction = nullptr;
    QAction* importCsvAction = nullptr;
    QAction* exportCsvAction = nullptr;
    QAction* timelineAction = nullptr;  // checkable
    QAction* exitAction = nullptr;
    QMenu* editMenu = nullptr;
    QAction* undoAction = nullptr;
    QAction* redoAction = nullptr;
    QAction* newAction = nullptr;
    QAction* cutAction = nullptr;
    QAction* copyAction = nullptr;
    QAction* pasteAction = nullptr;
    QAction* deleteAction = nullptr;
    QAction* deleteAllAction = nullptr;
    QAction* addFromFileAction = nullptr;
    QMenu* channelsMenu = nullptr;
    QAction* channelSettingsAction = nullptr;
    QAction* homeAction = nullptr;
    QMenu* motionMenu = nullptr;
    QMenu* recordTransitionMenu = nullptr;  // the current record's, one item ticked
    QAction* recordJumpAction = nullptr;
    QAction* recordLinearAction = nullptr;
    QAction* recordEaseAction = nullptr;
    QMenu* allTransitionsMenu = nullptr;  // ticked when every record shares one
    QAction* allJumpAction = nullptr;
    QAction* allLinearAction = nullptr;
    QAction* allEaseAction = nullptr;
    QAction* bakeTransitionsAction = nullptr;
    QMenu* soundMenu = nullptr;
    QAction* attachSoundAction = nullptr;
    QAction* removeSoundAction = nullptr;
    QAction* voiceChannelAction = nullptr;
    QAction* recordAlongAction = nullptr;  // checkable
    QMenu* languageMenu = nullptr;         // in "Plik"
    QAction* polishAction = nullptr;
    QAction* englishAction = nullptr;
    QMenu* helpMenu = nullptr;
    QAction* aboutAction = nullptr;
    QMenu* popupMenu = nullptr;
    QAction* popupUndoAction = nullptr;
    QAction* popupRedoAction = nullptr;
    QAction* popupNewAction = nullptr;
    QAction* popupCutAction = nullptr;
    QAction* popupCopyAction = nullptr;
    QAction* popupPasteAction = nullptr;
    QAction* popupDeleteAction = nullptr;
    QAction* popupDeleteAllAction = nullptr;
    QAction* popupAddFromFileAction = nullptr;
    QMenu* timelineMenu = nullptr;  // a right click on a record of the timeline
    QAction* timelineJumpAction = nullptr;
    QAction* timelineLinearAction = nullptr;
    QAction* timelineEaseAction = nullptr;
};

// Where an item goes. The items of the three transition menus are checkable,
// one of each menu ticked at a time.
enum class MenuPlace {
    File,
    Edit,
    Channels,
    Motion,
    Sound,
    RecordTransition,
    AllTransitions,
    Help,
    Bar,
    Popup,
    TimelinePopup
};

// One line of the menus' table. A caption of "-" is a separator; an item
// without a handler does nothing and starts disabled. The shortcut may name
// several keys, separated by "; ".
struct MenuItem {
    MenuPlace place;
    QAction* MainMenus::*kept;  // the member that keeps the item, or null
    QString objectName;
    QString caption;
    QString shortcut;
    std::function<void()> handler;
    bool enabledAtStart = true;
};

// Builds the menus from their table, in its order, and hands every item
// with a shortcut to the router.
MainMenus buildMenus(QMenuBar& bar, QWidget& popupParent, const std::vector<MenuItem>& items,
                     ShortcutRouter& router);

// The bar's menus' titles, in the language of the day.
void titleMenus(const MainMenus& menus);

}  // namespace velmora
