/*
 * Creates the library window's commands from static tables and puts them into the menu bar and the
 * toolbar's menus. createCommands turns each row into one registry action, and addMenusForCommands
 * looks those actions up by identifier, so it has to run second, once the menu bar and the
 * sidebar, toolbar and items controllers exist. The menu bar and the add-feed menu share the same
 * action objects and therefore one enabled state. That state is refreshed when a menu bar menu
 * opens and after changes of selection, focus or error filter.
 */
#include "VLLibraryController.h"

#include "VLItemsArrayController.h"
#include "VLLibraryCommandRegistry.h"
#include "VLLibraryItemsController.h"
#include "VLLibraryToolbarController.h"
#include "VLMainMenuBar.h"
#include "VLSidebarController.h"

#include <QAction>
#include <QApplication>
#include <QMenu>

namespace {

struct VLLibraryMenuCommand
{
    // Serves as the registry key, as the name validateMenuItem judges and as the controller method
    // called by name, so it must match an invokable method exactly.
    const char *identifier;
    // Source text, only marked for translation in the tables and translated by tr() when used. The
    // marked context must remain the class whose tr() looks it up.
    const char *title;
    QKeySequence shortcut;
};

// An empty identifier is a separator.
const QList<std::pair<const char *, QList<VLLibraryMenuCommand>>> &libraryCommandMenus()
{
    // The order here is the order on screen, of the menus as well as their entries. Standard keys
    // such as SaveAs take the platform's own binding, which may be none.
    static const QList<std::pair<const char *, QList<VLLibraryMenuCommand>>> menus = {
        {QT_TRANSLATE_NOOP("VLLibraryController", "File"),
         {{"newFeed", QT_TRANSLATE_NOOP("VLLibraryController", "New Feed…"), {}},
          {"newFolder", QT_TRANSLATE_NOOP("VLLibraryController", "New Folder"),
           QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N)},
          {"importFile", QT_TRANSLATE_NOOP("VLLibraryController", "Import File…"), {}},
          {"importURL", QT_TRANSLATE_NOOP("VLLibraryController", "Download Feed…"), {}},
          {"", "", {}},
          {"saveDocumentAs", QT_TRANSLATE_NOOP("VLLibraryController", "Export…"), QKeySequence::SaveAs},
          {"", "", {}},
          {"revealFile", QT_TRANSLATE_NOOP("VLLibraryController", "Show in File Manager"), {}},
          {"rename", QT_TRANSLATE_NOOP("VLLibraryController", "Rename"), QKeySequence(Qt::Key_F2)},
          {"remove", QT_TRANSLATE_NOOP("VLLibraryController", "Remove…"), {}},
          {"unlinkFeed", QT_TRANSLATE_NOOP("VLLibraryController", "Unlink Feed…"), {}}}},
        {QT_TRANSLATE_NOOP("VLLibraryController", "View"),
         {{"showFeedView", QT_TRANSLATE_NOOP("VLLibraryController", "Feed"), QKeySequence(Qt::CTRL | Qt::Key_1)},
          {"showItemsView", QT_TRANSLATE_NOOP("VLLibraryController", "Items"), QKeySequence(Qt::CTRL | Qt::Key_2)},
          {"showDraftsView", QT_TRANSLATE_NOOP("VLLibraryController", "Drafts"), QKeySequence(Qt::CTRL | Qt::Key_3)},
          {"showSettingsView", QT_TRANSLATE_NOOP("VLLibraryController", "Settings"),
           QKeySequence(Qt::CTRL | Qt::Key_4)},
          {"", "", {}},
          {"toggleSidebar", QT_TRANSLATE_NOOP("VLLibraryController", "Sidebar"), {}},
          {"toggleItemPreviews", QT_TRANSLATE_NOOP("VLLibraryController", "Item Previews in List"), {}},
          {"toggleItemThumbnails", QT_TRANSLATE_NOOP("VLLibraryController", "Item Thumbnails in List"), {}},
          {"", "", {}},
          {"showPortraitPreview", QT_TRANSLATE_NOOP("VLLibraryController", "Portrait Layout"), {}},
          {"showLandscapePreview", QT_TRANSLATE_NOOP("VLLibraryController", "Landscape Layout"), {}},
          {"toggleShowErrorsOnly", QT_TRANSLATE_NOOP("VLLibraryController", "Show Errors Only"), {}},
          {"toggleZoomTextOnly", QT_TRANSLATE_NOOP("VLLibraryController", "Zoom Text Only"), {}}}},
        {QT_TRANSLATE_NOOP("VLLibraryController", "Feed"),
         {{"newItem", QT_TRANSLATE_NOOP("VLLibraryController", "New Item"), QKeySequence::New},
          {"newItemWithEnclosure", QT_TRANSLATE_NOOP("VLLibraryController", "New Item with Enclosure…"), {}},
          {"", "", {}},
          {"reloadFeed", QT_TRANSLATE_NOOP("VLLibraryController", "Reload"), QKeySequence::Refresh},
          {"reorderItems", QT_TRANSLATE_NOOP("VLLibraryController", "Reorder Items…"), {}},
          {"replaceLinks", QT_TRANSLATE_NOOP("VLLibraryController", "Replace Links…"), {}},
          {"", "", {}},
          {"subscribeToFeed", QT_TRANSLATE_NOOP("VLLibraryController", "Subscribe to Feed"), {}},
          {"subscribeToPodcast", QT_TRANSLATE_NOOP("VLLibraryController", "Subscribe to Podcast"), {}},
          {"showLinksPanel", QT_TRANSLATE_NOOP("VLLibraryController", "Web Page HTML…"), {}},
          {"copyFeedURL", QT_TRANSLATE_NOOP("VLLibraryController", "Copy Feed URL"), {}}}},
    };
    return menus;
}

// Commands of the Edit menu, after its own.
const QList<VLLibraryMenuCommand> &libraryEditCommands()
{
    // Has no separators: the loops over this list do not test for an empty identifier as those
    // over the menus do.
    static const QList<VLLibraryMenuCommand> commands = {
        {"duplicate", QT_TRANSLATE_NOOP("VLLibraryController", "Duplicate"), QKeySequence(Qt::CTRL | Qt::Key_D)},
        {"findItems", QT_TRANSLATE_NOOP("VLLibraryController", "Find…"), QKeySequence::Find}};
    return commands;
}

} // namespace

void VLLibraryController::createCommands()
{
    m_commandRegistry = new VLLibraryCommandRegistry(this);
    auto addCommand = [this](const VLLibraryMenuCommand &command) {
        // A copy, which both lambdas capture by value, so the name they pass on later does not
        // depend on the command passed in here.
        const QByteArray identifier = command.identifier;
        // The method is called through Qt's meta-object system by name. A misspelled identifier
        // therefore still compiles, and shows only as a runtime warning when the command is
        // chosen.
        QAction *action = m_commandRegistry->addCommand(
            identifier, tr(command.title),
            [this, identifier] { QMetaObject::invokeMethod(this, identifier.constData()); },
            [this, identifier] { return validateMenuItem(identifier); }, command.shortcut);
        // Shortcuts work while the menus are closed, and only while the command is enabled.
        addAction(action);
    };
    for (const auto &[title, commands] : libraryCommandMenus()) {
        for (const VLLibraryMenuCommand &command : commands) {
            // Separators have no action and are placed later by addMenusForCommands.
            if (*command.identifier)
                addCommand(command);
        }
    }
    for (const VLLibraryMenuCommand &command : libraryEditCommands())
        addCommand(command);
}

void VLLibraryController::addMenusForCommands()
{
    // View and Feed follow Edit.
    QAction *before = m_mainMenuBar->editMenu()->menuAction();
    for (const auto &[title, commands] : libraryCommandMenus()) {
        // The window's File commands come first in the menu bar's one File menu.
        if (qstrcmp(title, "File") == 0) {
            QMenu *file = m_mainMenuBar->fileMenu();
            // The entry that was first before any insertion. Inserting each command before it
            // keeps the table's order; in an empty menu it is null, and Qt then appends, which
            // gives the same order.
            QAction *first = file->actions().value(0);
            for (const VLLibraryMenuCommand &command : commands) {
                if (*command.identifier)
                    file->insertAction(first, m_commandRegistry->action(command.identifier));
                else
                    file->insertSeparator(first);
            }
            // Divides the window's commands from the entries the File menu already had.
            file->insertSeparator(first);
            connect(file, &QMenu::aboutToShow, m_commandRegistry, &VLLibraryCommandRegistry::validate);
            continue;
        }
        auto *menu = new QMenu(tr(title), m_mainMenuBar);
        // Made from the untranslated title, so View becomes "viewMenu" in every language.
        menu->menuAction()->setObjectName(QString::fromLatin1(title).toLower() + QStringLiteral("Menu"));
        for (const VLLibraryMenuCommand &command : commands) {
            if (*command.identifier)
                menu->addAction(m_commandRegistry->action(command.identifier));
            else
                menu->addSeparator();
        }
        // Read again on each pass because the previous one added a menu. With Edit at index 1 the
        // new menu goes before the one at index 2; if Edit is last, value() gives null and the
        // menu is appended.
        const QList<QAction *> menus = m_mainMenuBar->actions();
        m_mainMenuBar->insertMenu(menus.value(menus.indexOf(before) + 1), menu);
        // Moves the anchor on, so Feed lands after View and not between Edit and View.
        before = menu->menuAction();
        // View and Feed also have their check marks refreshed here, which File and Edit do not
        // need.
        connect(menu, &QMenu::aboutToShow, this, [this, menu] {
            m_commandRegistry->validate();
            updateViewMenu(menu);
        });
    }
    QMenu *edit = m_mainMenuBar->editMenu();
    edit->addSeparator();
    for (const VLLibraryMenuCommand &command : libraryEditCommands())
        edit->addAction(m_commandRegistry->action(command.identifier));
    connect(edit, &QMenu::aboutToShow, m_commandRegistry, &VLLibraryCommandRegistry::validate);

    QMenu *addFeed = m_toolbarController->addFeedMenu();
    // The same action objects as in the File menu, so title, enabled state and handler stay in
    // step without further connections.
    addFeed->addAction(m_commandRegistry->action("newFeed"));
    addFeed->addAction(m_commandRegistry->action("importFile"));
    addFeed->addAction(m_commandRegistry->action("importURL"));

    QMenu *links = m_toolbarController->linksMenu();
    // This menu is emptied and filled at each opening, since its entries depend on the selected
    // feed.
    connect(links, &QMenu::aboutToShow, this, [this, links] { updateLinksMenu(links); });

    // Enabled states follow the selection, the detail view, the focus and the list.
    connect(m_sidebarController, &VLSidebarController::selectedFeedDidChange, this,
            &VLLibraryController::setCommandsNeedValidation);
    // Fires for focus changes anywhere in the application, so it relies on
    // setCommandsNeedValidation to merge them into one pass. Focus matters because commandState
    // reports whether the sidebar has it.
    connect(qApp, &QApplication::focusChanged, this, &VLLibraryController::setCommandsNeedValidation);
    connect(m_libraryItemsController, &VLLibraryItemsController::showErrorsOnlyChanged, this,
            &VLLibraryController::setCommandsNeedValidation);
    // Run directly and not queued, so that shortcuts, which work without opening a menu, start out
    // with the right enabled state.
    m_commandRegistry->validate();
}
