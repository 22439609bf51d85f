/*
 * Builds the program's menus and decides, each time a command is used, which object receives it.
 * addCommand keeps the command's name as the action's object name; validateMenu reads it back when
 * a menu opens, and the trigger handler uses the same name. Both go through validateAction, so a
 * command is enabled by the rule that later lets it run. Undo and redo are first offered to the
 * item editor in front, and only then to the general target search. A filter on the application
 * object lends the same menus to other main windows as they are shown.
 */
#include "VLMainMenuBar.h"

#include "VLItemsArrayController.h"
#include "VLLibraryController.h"
#include "VLLibraryItemsController.h"

#include "controls/VLControlAction.h"
#include "controls/VLViewToolbarItem.h"
#include "editors/VLItemEditController.h"
#include "editors/VLItemEditManager.h"
#include "model/VLFeedItem.h"
#include "model/VLFeedItemAttributes.h"
#include "platform/VLUndoManager.h"

#include <QActionGroup>
#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMetaMethod>

#include <tuple>

VLMainMenuBar::VLMainMenuBar(VLLibraryController *libraryController, QWidget *parent)
    : QMenuBar(parent), m_libraryController(libraryController)
{
    // Each addMenu appends to the bar, so the order of these calls is the order of the menus on
    // screen.
    buildApplicationMenu();
    buildFileMenu();
    buildEditMenu();
    buildItemsMenu();
    buildEditorMenu();
    buildHelpMenu();
    // Installed after the menus are built, so that a window shown from now on is given the full
    // set.
    qApp->installEventFilter(this);
}

bool VLMainMenuBar::eventFilter(QObject *watched, QEvent *event)
{
    // The filter sees the events of the whole application, so the cheap type test comes first.
    // isWindow leaves out main windows embedded in other widgets, and the library window is
    // skipped because it carries this bar itself.
    if (event->type() == QEvent::Show) {
        auto *window = qobject_cast<QMainWindow *>(watched);
        if (window && window->isWindow() && window != m_libraryController)
            shareWithWindow(window);
    }
    return QMenuBar::eventFilter(watched, event);
}

void VLMainMenuBar::shareWithWindow(QMainWindow *window) const
{
    // A window gets a Show event again each time it is hidden and reopened; this dynamic property
    // on the window keeps the menus from being inserted a second time.
    static const char *const SharedMenusProperty = "VLSharedMenus";
    if (window->property(SharedMenusProperty).toBool())
        return;
    window->setProperty(SharedMenusProperty, true);
    // QMainWindow::menuBar creates an empty bar when the window has none, so a window without
    // menus of its own gets these too.
    QMenuBar *bar = window->menuBar();
    // For an empty bar value(0) is null, and insertActions then appends. The actions are shared
    // and not copied, so an entry enabled or disabled here changes in each window showing it. A
    // menu added to this bar later does not reach windows that already have theirs.
    bar->insertActions(bar->actions().value(0), actions());
}

VLUndoManager *VLMainMenuBar::activeEditorUndoManager(const QByteArray &action) const
{
    // Other names give null, so callers may pass any command and fall back to the target search.
    if (action != "undo" && action != "redo")
        return nullptr;
    VLItemEditController *editor = activeItemEditor();
    return editor ? editor->undoManager() : nullptr;
}

QObject *VLMainMenuBar::targetForAction(const QByteArray &action) const
{
    // The first candidate that responds wins. With an item editor in front the order is the
    // editor, its window, the list shown, the pane, the library window and the application
    // controller; with the library window in front the search starts at the list. Entries may be
    // null, for instance when the active window is no item editor, and the loop skips them.
    QList<QObject *> candidates;
    QWidget *active = QApplication::activeWindow();
    if (active && active != m_libraryController)
        candidates << activeItemEditor() << active;
    if (m_libraryController) {
        VLLibraryItemsController *pane = m_libraryController->libraryItemsController();
        candidates << pane->itemsArrayController() << pane << m_libraryController.data();
    }
    candidates << m_applicationController.data();
    for (QObject *candidate : std::as_const(candidates)) {
        if (candidate && VLControlAction::respondsToAction(candidate, action))
            return candidate;
    }
    return nullptr;
}

bool VLMainMenuBar::validateAction(const QByteArray &action) const
{
    // With an editor in front its undo manager has the last word: when it has nothing to undo,
    // Undo is disabled and not passed on to the library window.
    if (VLUndoManager *undoManager = activeEditorUndoManager(action))
        return action == "undo" ? undoManager->canUndo() : undoManager->canRedo();
    QObject *target = targetForAction(action);
    if (!target)
        return false;
    const QMetaObject *meta = target->metaObject();
    // The predicate is looked up by name with an empty parameter list, so the meta-object system
    // must know it, as a slot or a Q_INVOKABLE method. A target without one, or with one that does
    // not return bool, accepts the command at any time.
    const int index = meta->indexOfMethod(VLViewToolbarItem::predicateNameForAction(action) + "()");
    if (index < 0 || meta->method(index).returnType() != QMetaType::Bool)
        return true;
    // Starts as true so that a call that fails leaves the command enabled. The direct connection
    // runs the predicate before invoke returns, so the answer is ready on the next line.
    bool answer = true;
    meta->method(index).invoke(target, Qt::DirectConnection, Q_RETURN_ARG(bool, answer));
    return answer;
}

QAction *VLMainMenuBar::addCommand(QMenu *menu, const QString &title, const QByteArray &action,
                                   const QKeySequence &shortcut)
{
    QAction *command = menu->addAction(title);
    // validateMenu takes the command's name from here, so renaming the object changes which
    // command is checked.
    command->setObjectName(QString::fromLatin1(action));
    command->setShortcut(shortcut);
    connect(command, &QAction::triggered, this, [this, action, command] {
        // A shortcut can fire without the menu having been opened, when the enabled state may be
        // out of date, so the command is checked again.
        if (!validateAction(action))
            return;
        if (VLUndoManager *undoManager = activeEditorUndoManager(action))
            action == "undo" ? undoManager->undo() : undoManager->redo();
        else
            VLControlAction::sendAction(action, targetForAction(action), nullptr, command);
    });
    return command;
}

void VLMainMenuBar::validateMenu(QMenu *menu) const
{
    // Separators, submenus and nameless entries keep their state, and so do the text formats,
    // whose shared object name is no command. Entries put into the menu from elsewhere are checked
    // as well if they have an object name, which must then be a command's name.
    for (QAction *action : menu->actions()) {
        if (!action->isSeparator() && !action->menu() && !action->objectName().isEmpty() &&
            action->objectName() != u"editorTextFormat")
            action->setEnabled(validateAction(action->objectName().toLatin1()));
    }
}

void VLMainMenuBar::buildApplicationMenu()
{
    QMenu *menu = addMenu(tr("Velmor"));
    addCommand(menu, tr("About Velmor"), "showAboutPanel");
    addCommand(menu, tr("Check for Updates…"), "checkForUpdates");
    addCommand(menu, tr("Sign Up for News…"), "signUpForNews");
    menu->addSeparator();
    m_preferencesAction = menu->addAction(tr("Preferences…"));
    m_preferencesAction->setObjectName(QStringLiteral("preferences"));
    m_preferencesAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
    // On macOS the role moves the entry to the application menu, whatever its translated title is.
    m_preferencesAction->setMenuRole(QAction::PreferencesRole);
    menu->addSeparator();
    QAction *quit = menu->addAction(tr("Quit Velmor"));
    quit->setObjectName(QStringLiteral("quit"));
    quit->setShortcut(QKeySequence::Quit);
    quit->setMenuRole(QAction::QuitRole);
    // Quit goes straight to the library window without a target search; the QPointer is null once
    // that window is gone.
    connect(quit, &QAction::triggered, this, [this] {
        if (m_libraryController)
            m_libraryController->quit();
    });
}

void VLMainMenuBar::buildFileMenu()
{
    QMenu *menu = addMenu(tr("File"));
    m_fileMenu = menu;
    addCommand(menu, tr("New Library…"), "createNewLibrary");
    addCommand(menu, tr("Open Library…"), "openAnotherLibrary");
    addCommand(menu, tr("Open Default Library"), "openDefaultLibrary");
    menu->addSeparator();
    addCommand(menu, tr("Move Library…"), "moveLibrary");
    addCommand(menu, tr("Store Library in Default Location…"), "storeLibraryInDefaultLocation");
    addCommand(menu, tr("Show Library in File Manager"), "showLibraryInFinder");
    menu->addSeparator();
    addCommand(menu, tr("Rebuild Library…"), "rebuildLibrary");
    // Checked at each opening because the target changes with the active window.
    connect(menu, &QMenu::aboutToShow, this, [this, menu] { validateMenu(menu); });
}

void VLMainMenuBar::buildHelpMenu()
{
    QMenu *menu = addMenu(tr("Help"));
    addCommand(menu, tr("What's New in Velmor"), "showWhatIsNew");
    addCommand(menu, tr("Podcast Tutorial"), "showPodcastTutorial");
    addCommand(menu, tr("Acknowledgements"), "showAcknowledgements");
    menu->addSeparator();
    addCommand(menu, tr("Velmor Support Page"), "visitWebsite");
    addCommand(menu, tr("Frequently Asked Questions"), "showVelmorFAQ");
    addCommand(menu, tr("Get Support…"), "sendSupportRequest");
    addCommand(menu, tr("Send Feedback…"), "sendFeedback");
    menu->addSeparator();
    addCommand(menu, tr("Publish Log"), "showPublishLog");
    addCommand(menu, tr("Open Logs Folder"), "openLogsFolder");
    connect(menu, &QMenu::aboutToShow, this, [this, menu] { validateMenu(menu); });
}

void VLMainMenuBar::buildEditMenu()
{
    QMenu *menu = addMenu(tr("Edit"));
    m_editMenu = menu;
    addCommand(menu, tr("Undo"), "undo", QKeySequence::Undo);
    // Spelled out because the standard Redo shortcut differs between platforms. Qt::CTRL stands
    // for the Command key on macOS.
    addCommand(menu, tr("Redo"), "redo", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
    connect(menu, &QMenu::aboutToShow, this, [this, menu] { validateMenu(menu); });
}

void VLMainMenuBar::buildItemsMenu()
{
    m_itemsMenu = addMenu(tr("Items"));
    // This menu sends "add" and "remove", while the toolbar sends "newItem" and
    // "removeSelectedItems"; an object that serves both has to answer both pairs.
    addCommand(m_itemsMenu, tr("New Item"), "add");
    addCommand(m_itemsMenu, tr("Edit Items"), "editSelectedItems");
    addCommand(m_itemsMenu, tr("Remove Items..."), "remove");
    addCommand(m_itemsMenu, tr("Duplicate"), "duplicateItems");
    m_itemsMenu->addSeparator();
    addCommand(m_itemsMenu, tr("Move Up"), "moveItemUp");
    addCommand(m_itemsMenu, tr("Move Down"), "moveItemDown");
    addCommand(m_itemsMenu, tr("Item Categories"), "showItemCategories");
    m_itemsMenu->addSeparator();
    m_shareMenu = m_itemsMenu->addMenu(tr("Share"));
    m_shareMenu->menuAction()->setObjectName(QStringLiteral("shareMenu"));
    connect(m_itemsMenu, &QMenu::aboutToShow, this, [this] {
        // The general check runs first, so whatever the pane then sets on the entries stands.
        validateMenu(m_itemsMenu);
        if (m_libraryController) {
            VLLibraryItemsController *pane = m_libraryController->libraryItemsController();
            pane->updateItemsMenu(m_itemsMenu);
            pane->updateShareMenu(m_shareMenu);
        }
    });
}

VLItemEditController *VLMainMenuBar::activeItemEditor() const
{
    QWidget *active = QApplication::activeWindow();
    if (!active)
        return nullptr;
    for (VLItemEditController *editor : VLItemEditManager::sharedManager().editors()) {
        // An editor without an item is passed over, so callers such as activeEditorTextFormat may
        // use item() without testing it.
        if (editor->isWindowLoaded() && editor->window() == active && editor->item())
            return editor;
    }
    return nullptr;
}

quint64 VLMainMenuBar::activeEditorTextFormat() const
{
    // An item editor in front decides by its item; otherwise the selected feed does.
    if (VLItemEditController *editor = activeItemEditor())
        return editor->item()->itemAttributes()->effectiveEditorTextFormat();
    // Without a library window the result is 0, the value the HTML entry carries in
    // buildEditorMenu.
    return m_libraryController ? m_libraryController->libraryItemsController()->effectiveEditorTextFormat() : 0;
}

void VLMainMenuBar::buildEditorMenu()
{
    m_editorMenu = addMenu(tr("Editor"));
    // The formats show the format in effect; choosing one converts the item in the editor in front, so
    // they are enabled only while an item editor is the active window.
    auto *formats = new QActionGroup(m_editorMenu);
    // Each row has two separate numbers: the format value kept as the action's data, and the tag
    // handed to chooseTextFormat.
    const std::tuple<const char *, quint64, int> formatTitles[] = {
        {"HTML", 0, VLItemEditController::HTMLFormatTag},
        {"Text", 1, VLItemEditController::TextFormatTag},
        {"Markdown", 2, VLItemEditController::MarkdownFormatTag}};
    for (const auto &[title, format, tag] : formatTitles) {
        QAction *action = m_editorMenu->addAction(tr(title));
        action->setObjectName(QStringLiteral("editorTextFormat"));
        action->setData(format);
        action->setCheckable(true);
        action->setEnabled(false);
        formats->addAction(action);
        // The init-capture copies the tag, since C++17 does not let a lambda capture a structured
        // binding by its plain name.
        connect(action, &QAction::triggered, this, [this, tag = tag] {
            if (VLItemEditController *editor = activeItemEditor())
                editor->chooseTextFormat(tag);
            // The check follows the item's format, which a cancelled conversion leaves as it was.
            if (m_libraryController)
                m_libraryController->libraryItemsController()->updateEditorMenu(m_editorMenu,
                                                                                activeEditorTextFormat());
        });
    }
    // Unlike a strictly exclusive group, this one lets the checked entry be cleared, so the menu
    // can show no format at all.
    formats->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    m_editorMenu->addSeparator();
    QMenu *weblogMenu = m_editorMenu->addMenu(tr("Weblog"));
    weblogMenu->menuAction()->setObjectName(QStringLiteral("weblogMenu"));
    connect(m_editorMenu, &QMenu::aboutToShow, this, [this] {
        if (!m_libraryController)
            return;
        VLLibraryItemsController *pane = m_libraryController->libraryItemsController();
        // The pane updates the menu first; the formats are then enabled or disabled by whether an
        // editor is in front.
        pane->updateEditorMenu(m_editorMenu, activeEditorTextFormat());
        const bool editorInFront = activeItemEditor() != nullptr;
        for (QAction *action : m_editorMenu->actions()) {
            if (action->objectName() == u"editorTextFormat")
                action->setEnabled(editorInFront);
        }
        // Only the submenus go through validateMenu, as the entries made directly in this menu are
        // formats handled above.
        for (QAction *action : m_editorMenu->actions()) {
            if (action->menu())
                validateMenu(action->menu());
        }
    });
}
