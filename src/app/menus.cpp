/*
 * Builds the menu bar and the two pop-up menus, then fills them from a table of MenuItem entries
 * in one pass. Each entry's place picks the menu it joins; a "-" caption becomes a separator, and
 * any other caption becomes an action with an object name, optional shortcuts registered with the
 * ShortcutRouter, its handler and its enabled state. Transition items are made checkable and
 * joined to their menu's action group so that only one is ticked. Titles are set apart from
 * building, through titleMenus.
 */
#include "app/menus.h"

#include <QAction>
#include <QActionGroup>
#include <QCoreApplication>
#include <QMenu>
#include <QMenuBar>

#include "app/shortcut_router.h"

namespace velmora {

namespace {

// The title starts empty and titleMenus fills it. The title action is named after the menu plus
// "Title", so tests can find both.
QMenu* barMenu(QMenuBar& bar, const QString& objectName) {
    QMenu* menu = bar.addMenu(QString());
    menu->setObjectName(objectName);
    menu->menuAction()->setObjectName(objectName + QStringLiteral("Title"));
    return menu;
}

// Named like barMenu's menus. The action group created here is the one buildMenus later finds as
// this menu's direct child.
QMenu* subMenu(QMenu& parent, const QString& objectName) {
    QMenu* menu = parent.addMenu(QString());
    menu->setObjectName(objectName);
    menu->menuAction()->setObjectName(objectName + QStringLiteral("Title"));
    // A transition is one of three: its items tick one at a time.
    new QActionGroup(menu);
    return menu;
}

}  // namespace

// Every title goes through the "MainMenus" translation context, so calling this again renames the
// menus in whatever translator is installed then. Each pointer in menus must already be set by
// buildMenus.
void titleMenus(const MainMenus& menus) {
    menus.fileMenu->setTitle(QCoreApplication::translate("MainMenus", "Plik"));
    menus.editMenu->setTitle(QCoreApplication::translate("MainMenus", "Edytuj"));
    menus.channelsMenu->setTitle(QCoreApplication::translate("MainMenus", "Kanały"));
    menus.motionMenu->setTitle(QCoreApplication::translate("MainMenus", "Ruch"));
    menus.soundMenu->setTitle(QCoreApplication::translate("MainMenus", "Dźwięk"));
    menus.recordTransitionMenu->setTitle(
        QCoreApplication::translate("MainMenus", "Przejście rekordu"));
    menus.allTransitionsMenu->setTitle(
        QCoreApplication::translate("MainMenus", "Przejście wszystkich rekordów"));
    menus.helpMenu->setTitle(QCoreApplication::translate("MainMenus", "Pomoc"));
}

MainMenus buildMenus(QMenuBar& bar, QWidget& popupParent, const std::vector<MenuItem>& items,
                     ShortcutRouter& router) {
    MainMenus menus;
    menus.fileMenu = barMenu(bar, QStringLiteral("fileMenu"));
    menus.editMenu = barMenu(bar, QStringLiteral("editMenu"));
    menus.channelsMenu = barMenu(bar, QStringLiteral("channelsMenu"));
    menus.motionMenu = barMenu(bar, QStringLiteral("motionMenu"));
    menus.recordTransitionMenu = subMenu(*menus.motionMenu, QStringLiteral("recordTransitionMenu"));
    menus.allTransitionsMenu = subMenu(*menus.motionMenu, QStringLiteral("allTransitionsMenu"));
    menus.soundMenu = barMenu(bar, QStringLiteral("soundMenu"));
    // Deliberate: kept in its place on the bar, but never shown.
    menus.helpMenu = barMenu(bar, QStringLiteral("helpMenu"));
    titleMenus(menus);
    // Only the title action is hidden, so the help menu and its items still exist in their place
    // on the bar.
    menus.helpMenu->menuAction()->setVisible(false);
    menus.popupMenu = new QMenu(&popupParent);
    menus.popupMenu->setObjectName(QStringLiteral("popupMenu"));
    menus.timelineMenu = new QMenu(&popupParent);
    menus.timelineMenu->setObjectName(QStringLiteral("timelineMenu"));
    // The timeline pop-up gets a group like the transition submenus, because its items also pick
    // one transition.
    new QActionGroup(menus.timelineMenu);

    for (const MenuItem& item : items) {
        QMenu* menu = nullptr;
        switch (item.place) {
            case MenuPlace::File:
                menu = menus.fileMenu;
                break;
            case MenuPlace::Edit:
                menu = menus.editMenu;
                break;
            case MenuPlace::Channels:
                menu = menus.channelsMenu;
                break;
            case MenuPlace::Motion:
                menu = menus.motionMenu;
                break;
            case MenuPlace::Sound:
                menu = menus.soundMenu;
                break;
            case MenuPlace::RecordTransition:
                menu = menus.recordTransitionMenu;
                break;
            case MenuPlace::AllTransitions:
                menu = menus.allTransitionsMenu;
                break;
            case MenuPlace::TimelinePopup:
                menu = menus.timelineMenu;
                break;
            case MenuPlace::Help:
                menu = menus.helpMenu;
                break;
            case MenuPlace::Popup:
                menu = menus.popupMenu;
                break;
            case MenuPlace::Bar:
                break;
        }
        // With MenuPlace::Bar the menu is null, so a "-" there adds nothing.
        if (item.caption == QStringLiteral("-")) {
            if (menu) menu->addSeparator();
            continue;
        }
        // A Bar item becomes an action straight on the menu bar rather than in a menu.
        QAction* action = menu ? menu->addAction(item.caption) : bar.addAction(item.caption);
        action->setObjectName(item.objectName);
        if (!item.shortcut.isEmpty()) {
            action->setShortcuts(QKeySequence::listFromString(item.shortcut));
            // Only Popup items go to the pop-up table; every other place, Bar included, goes to
            // the main-menu table.
            router.add(item.place == MenuPlace::Popup ? ShortcutRouter::Table::PopupMenu
                                                      : ShortcutRouter::Table::MainMenu,
                       action, menu);
        }
        if (item.handler) QObject::connect(action, &QAction::triggered, action, item.handler);
        // An item without a handler stays disabled even when enabledAtStart is true.
        action->setEnabled(item.enabledAtStart && item.handler);
        const bool oneOfThree = item.place == MenuPlace::RecordTransition ||
                                item.place == MenuPlace::AllTransitions ||
                                item.place == MenuPlace::TimelinePopup;
        if (oneOfThree) {
            action->setCheckable(true);
            // These three places always set menu, and each of those menus has exactly one directly
            // owned group from its creation.
            action->setActionGroup(
                menu->findChild<QActionGroup*>(QString(), Qt::FindDirectChildrenOnly));
        }
        // kept points to a QAction* member of MainMenus. Storing the action there lets the caller
        // reach it through the returned struct.
        if (item.kept) menus.*item.kept = action;
    }
    return menus;
}

}  // namespace velmora
