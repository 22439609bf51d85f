/*
 * Drives the item editor window through its three modes, Edit (0), Preview (1) and Template (2),
 * and checks what a switch does to the window frame, the content, the toolbar and the menus. The
 * tests open editors through the shared fixture, act on them by direct calls, clicks, sent
 * gestures or posted notifications, and read the state back from the editor. A switch can be
 * refused by a commit step, and panes handed to the editor get its menu commands. Toolbar
 * arrangement and the light colours setting go through shared user defaults, so they must be
 * cleared between tests. Menu states are refreshed when a menu is about to show, so a test has to
 * emit that signal before reading them.
 */
#include "VLItemEditorTestFixture.h"

#include "controls/VLControlAction.h"
#include "controls/VLInfoSegmentedControl.h"
#include "controls/VLTextView.h"
#include "controls/VLToolbar.h"
#include "controls/VLToolbarItem.h"
#include "editing/ui/VLHTMLTextView.h"
#include "editing/ui/VLItemPreviewController.h"
#include "editing/ui/VLPreviewView.h"
#include "controls/VLTokenField.h"
#include "editors/VLConfigurableView.h"
#include "editors/VLEditorFieldView.h"
#include "editors/VLEditTemplateController.h"
#include "editors/VLItemToolbarController.h"
#include "model/VLCategory.h"
#include "model/VLFeed.h"
#include "model/VLFeedAttributes.h"
#include "model/VLFeedItemAttributes.h"
#include "model/VLItemEnclosure.h"
#include "model/VLTemplate.h"
#include "platform/VLNotificationCenter.h"
#include "platform/VLUndoManager.h"
#include "weblogs/VLWeblog.h"

#include <QAbstractButton>
#include <QDir>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QNativeGestureEvent>
#include <QPointingDevice>
#include <QTest>
#include <QToolButton>

namespace {

// A pane standing in for an extension's: it records the commands it gets and answers its menu items as
// told.
class VLRecordingPane : public QObject
{
    Q_OBJECT

public:
    // Grows in step with senders: the command at an index here came from the sender at the same
    // index there.
    QStringList received;
    QList<QObject *> senders;
    // Read anew at each validation, so a test can flip it between two openings of the menu.
    bool allowsMenuItems = true;

    // Being invokable, the method is in the meta-object and can be called by name on a plain
    // QObject, which is all that setPane() is given here.
    Q_INVOKABLE bool validateMenuItem(QAction *) { return allowsMenuItems; }

public slots:
    // The recorded string repeats the slot's own name, so the lists compared at the end of a test
    // show which slot ran, and in what order.
    void removeUpload(QObject *sender) { record("removeUpload", sender); }
    void fetchAttributesFromWeb(QObject *sender) { record("fetchAttributesFromWeb", sender); }
    void generateDSASignatureForFile(QObject *sender) { record("generateDSASignatureForFile", sender); }

private:
    void record(const QString &action, QObject *sender)
    {
        received.append(action);
        senders.append(sender);
    }
};

class VLItemEditorModesTests : public VLItemEditorTestFixture
{
protected:
    // Clears the two keys before the base fixture is taken down, so that neither an arrangement
    // nor forced light colours carry over into the next test's editors. EditToolbar is also the
    // identifier of the editors' toolbar.
    void TearDown() override
    {
        VLUserDefaults::standardUserDefaults().removeObjectForKey(QStringLiteral("EditToolbar"));
        VLUserDefaults::standardUserDefaults().removeObjectForKey(VLItemEditController::AlwaysUseLightColorsKey);
        VLItemEditorTestFixture::TearDown();
    }

    // An editor whose window shows a content area of the size, its top left where asked.
    VLItemEditController *openEditorWithContent(const QSize &content, const QPoint &topLeft = QPoint(40, 60))
    {
        VLItemEditController *editor = openEditor(feedItem(QStringLiteral("one")));
        QWidget *window = editor->window();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
        // The part of the window that is not content, such as the menu bar and the toolbar. If the
        // window were 60 taller than its content, asking for a content height of 350 would set a
        // window height of 410.
        const QSize extra = window->size() - editor->windowContentSize();
        window->setGeometry(QRect(topLeft, content + extra));
        // The window system may apply the new size later, so the content size is waited for. A
        // failed wait is reported with EXPECT because ASSERT macros need a function that returns
        // void; the test then goes on with the wrong size.
        EXPECT_TRUE(QTest::qWaitFor([&] { return editor->windowContentSize() == content; }, 1000));
        return editor;
    }

    // The central widget is swapped on a mode change, so tests ask for it again after each switch
    // instead of keeping the pointer. The cast is unchecked and relies on the editor's window
    // being a QMainWindow.
    static QWidget *contentView(VLItemEditController &editor)
    {
        return static_cast<QMainWindow *>(editor.window())->centralWidget();
    }

    static void swipe(VLItemEditController &editor, double horizontalDelta)
    {
        // The swipe's direction travels in the delta alone: the gesture value and all positions
        // are zero, and the 2 is the finger count.
        QNativeGestureEvent event(Qt::SwipeNativeGesture, QPointingDevice::primaryPointingDevice(), 2, QPointF(),
                                  QPointF(), QPointF(), 0, QPointF(horizontalDelta, 0));
        // sendEvent() delivers the event before it returns, so the caller can check the mode
        // straight away.
        QCoreApplication::sendEvent(editor.window(), &event);
    }

    // Finds a menu by its full title with the mnemonic marks taken out, so "&Item" matches "Item".
    // Gives null when no title matches.
    static QMenu *menuTitled(VLItemEditController &editor, const QString &title)
    {
        for (QMenu *menu : editor.editorMenus()) {
            // title() returns a copy, so removing the marks leaves the menu itself as it was.
            if (menu->title().remove(u'&') == title)
                return menu;
        }
        return nullptr;
    }

    // Matching by prefix lets a test find a command whose title changes: "Make" finds both "Make
    // Editable" and "Make Uneditable". The first match in menu order wins, so a short prefix must
    // not fit an earlier command.
    static QAction *commandTitled(QMenu *menu, const QString &prefix)
    {
        for (QAction *action : menu->actions()) {
            if (action->text().startsWith(prefix))
                return action;
        }
        return nullptr;
    }

    // Emitting the signal runs what is connected to it without opening the menu, so titles and
    // enabled states are up to date when the command is looked up. A command read without this
    // shows the state of the last validation.
    static QAction *validated(QMenu *menu, const QString &prefix)
    {
        emit menu->aboutToShow();
        return commandTitled(menu, prefix);
    }
};

// Follows one untouched window from Edit to Template and back, then from Template to Preview.
// Starting from a known content size makes both the growth and the return exact.
TEST_F(VLItemEditorModesTests, TemplateModeGrowsTheContentWithTheTopInPlaceAndLeavingItGivesTheEditFrameBack)
{
    VLItemEditController *editor = openEditorWithContent(QSize(600, 350));
    QWidget *window = editor->window();
    // Taken before the switch, as it is the reference for the top left that must stay and for the
    // frame that must come back.
    const QRect editFrame = window->geometry();

    editor->showTemplate();
    EXPECT_EQ(editor->selectedView(), 2);
    EXPECT_EQ(contentView(*editor), editor->editTemplateController()->view());
    // The content gains 70 in width and 50 in height, from 600 by 350 to 670 by 400, while the
    // window's top left corner stays where it was.
    EXPECT_EQ(editor->windowContentSize(), QSize(670, 400));
    EXPECT_EQ(window->geometry().topLeft(), editFrame.topLeft());
    // The editor keeps both frames: the one to go back to, and the one Template mode gave the
    // window. A window that still has the second frame on leaving counts as untouched.
    EXPECT_EQ(editor->editViewWindowFrame(), editFrame);
    EXPECT_EQ(editor->templateViewWindowFrame(), window->geometry());
    EXPECT_EQ(editor->toolbarController()->selectedItemIdentifier(), QStringLiteral("TemplateMode"));
    EXPECT_EQ(editor->toolbarController()->modeControl()->selectedSegment(), 2);

    // Untouched: leaving Template mode applies the template's defaults, so the rows are rebuilt and the
    // whole Edit frame comes back.
    editor->showEditView();
    EXPECT_EQ(editor->selectedView(), 0);
    EXPECT_EQ(contentView(*editor), editor->configurableView());
    EXPECT_EQ(window->geometry(), editFrame);
    EXPECT_EQ(editor->windowContentSize(), QSize(600, 350));
    EXPECT_FALSE(editor->needsReload());
    // The remembered Template frame is dropped on leaving, so an old one cannot be compared with
    // the window later.
    EXPECT_TRUE(editor->templateViewWindowFrame().isNull());
    EXPECT_EQ(editor->toolbarController()->selectedItemIdentifier(), QStringLiteral("EditMode"));

    // Preview gives the whole Edit frame back as well.
    editor->showTemplate();
    editor->showPreview();
    EXPECT_EQ(window->geometry(), editFrame);
}

// The counterpart of the test above: once the user has moved the window, leaving Template mode
// must not pull it back.
TEST_F(VLItemEditorModesTests, AWindowMovedInTemplateModeKeepsItsFrame)
{
    VLItemEditController *editor = openEditorWithContent(QSize(600, 350));
    QWidget *window = editor->window();
    editor->showTemplate();
    window->move(window->pos() + QPoint(30, 20));
    // The move may arrive late. Without the wait, the frame read next could still be the old one,
    // and the window would pass for untouched.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->geometry() != editor->templateViewWindowFrame(); }, 1000));
    const QRect moved = window->geometry();
    editor->showEditView();
    EXPECT_EQ(window->geometry(), moved);
    // The size stays along with the position: the content is still 670 by 400 and does not shrink
    // back to 600 by 350.
    EXPECT_EQ(editor->windowContentSize(), QSize(670, 400));

    // Preview, too, gives the Edit frame back only to an untouched window.
    editor->showTemplate();
    // Read after entering Template mode again, so the check holds whether or not entering changed
    // the frame this time.
    const QRect grown = window->geometry();
    editor->showPreview();
    EXPECT_EQ(window->geometry(), grown);
}

// A commit step that returns false blocks the mode change as a whole: mode number, content view,
// frame, segment and selected toolbar item must all still be those of Edit mode.
TEST_F(VLItemEditorModesTests, ARefusedCommitLeavesModeViewAndFrameAndPutsTheControlBack)
{
    VLItemEditController *editor = openEditorWithContent(QSize(600, 350));
    QWidget *window = editor->window();
    bool allowCommit = false;
    // The step captures the flag by reference, so setting it to true further down lets the same
    // step pass.
    editor->addCommitStep([&] { return allowCommit; });
    const QRect frame = window->geometry();

    VLInfoSegmentedControl *modes = editor->toolbarController()->modeControl();
    const auto clickSegment = [modes](int segment) {
        // The click lands in the middle of the segment: half its own width plus the widths of
        // those before it. With widths 50, 60 and 70, segment 2 is clicked at 35 + 50 + 60 = 145.
        int x = modes->widthForSegment(segment) / 2;
        for (int before = 0; before < segment; ++before)
            x += modes->widthForSegment(before);
        QTest::mouseClick(modes, Qt::LeftButton, {}, QPoint(x, modes->height() / 2));
    };
    // A real click on the control is used instead of showTemplate(), because the control's own
    // selection is part of what has to be put back.
    clickSegment(2);
    EXPECT_EQ(editor->selectedView(), 0);
    EXPECT_EQ(contentView(*editor), editor->configurableView());
    EXPECT_EQ(window->geometry(), frame);
    EXPECT_EQ(modes->selectedSegment(), 0);
    EXPECT_EQ(editor->toolbarController()->selectedItemIdentifier(), QStringLiteral("EditMode"));

    // With the step now passing, a click goes through, which shows that the earlier refusal left
    // the control and the editor usable.
    allowCommit = true;
    clickSegment(1);
    EXPECT_EQ(editor->selectedView(), 1);
    EXPECT_EQ(modes->selectedSegment(), 1);
}

TEST_F(VLItemEditorModesTests, PreviewShowsTheItemWithItsViewFocusedAndCommitsOnlyOnEntering)
{
    VLItemEditController *editor = openEditorWithContent(QSize(600, 350));
    int commits = 0;
    // The condition is true on every run, so this step lets the commit pass and serves only to
    // count it.
    editor->addCommitStep([&] { return ++commits > 0; });
    editor->showPreview();
    ASSERT_NE(editor->previewController(), nullptr);
    EXPECT_EQ(contentView(*editor), editor->previewController()->view());
    EXPECT_EQ(editor->previewController()->currentItem(), editor->item());
    // The web view hands its focus on to the engine's own widget inside it.
    QWidget *webView = editor->previewController()->previewView()->webView();
    // The window's focusWidget() is the child that has or would get the focus, so the check does
    // not depend on the window being active.
    QWidget *focus = editor->window()->focusWidget();
    // Three answers are right: the web view itself, a widget inside it, or the widget it names as
    // its focus proxy.
    EXPECT_TRUE(focus == webView || webView->isAncestorOf(focus) || webView->focusProxy() == focus);
    EXPECT_EQ(commits, 1);
    VLItemPreviewController *preview = editor->previewController();
    editor->showPreview();
    // Asking for the mode the editor is already in must not commit a second time, so the count
    // stays at 1.
    EXPECT_EQ(commits, 1);
    editor->showEditView();
    editor->showPreview();
    // Going to Edit and back gives the same controller again; it is kept between visits and not
    // rebuilt.
    EXPECT_EQ(editor->previewController(), preview);
}

TEST_F(VLItemEditorModesTests, SwipesFromEachMode)
{
    // The result depends on the delta and not on the mode the swipe starts from: 0 leads to Edit
    // and -1 to Preview. In {2, -1, 1}, a swipe of -1 in Template mode ends in Preview.
    const struct
    {
        int from;
        double delta;
        int to;
    } cases[] = {{0, 0, 0}, {0, -1, 1}, {1, 0, 0}, {1, -1, 1}, {2, 0, 0}, {2, -1, 1}};
    VLItemEditController *editor = openEditorWithContent(QSize(700, 420));
    // The earlier case may have left the editor in another mode, so the starting mode is set anew
    // before each swipe. The start and the delta are printed on failure to tell the cases apart.
    for (const auto &gesture : cases) {
        if (gesture.from == 0)
            editor->showEditView();
        else if (gesture.from == 1)
            editor->showPreview();
        else
            editor->showTemplate();
        swipe(*editor, gesture.delta);
        EXPECT_EQ(editor->selectedView(), gesture.to) << gesture.from << " " << gesture.delta;
    }
}

TEST_F(VLItemEditorModesTests, TheLightColoursSettingReachesEveryModesContentAtOnce)
{
    VLItemEditController *editor = openEditorWithContent(QSize(600, 350));
    // WA_SetPalette tells whether a widget has a palette of its own. While it is unset, the
    // content follows the palette it inherits.
    EXPECT_FALSE(contentView(*editor)->testAttribute(Qt::WA_SetPalette));
    VLUserDefaults::standardUserDefaults().setObject(true, VLItemEditController::AlwaysUseLightColorsKey);
    // No events are processed between the change and this check, so the editor must react to the
    // setting within the call that stores it.
    EXPECT_EQ(contentView(*editor)->palette().color(QPalette::Base), QColor(Qt::white));
    EXPECT_EQ(contentView(*editor)->palette().color(QPalette::Text), QColor(Qt::black));
    // Preview is entered while the setting is already on, so its content has to pick the colours
    // up on the switch as well as on a change.
    editor->showPreview();
    EXPECT_EQ(contentView(*editor)->palette().color(QPalette::Base), QColor(Qt::white));
    VLUserDefaults::standardUserDefaults().setObject(false, VLItemEditController::AlwaysUseLightColorsKey);
    // Turning the setting off must remove the palette altogether. Merely setting other colours
    // would leave the attribute on and cut the content off from the inherited palette.
    EXPECT_FALSE(contentView(*editor)->testAttribute(Qt::WA_SetPalette));
}

TEST_F(VLItemEditorModesTests, TheToolbarShowsItsItemsInTheDefaultOrderWithTheirLabels)
{
    VLItemEditController *editor = openEditor(feedItem(QStringLiteral("one")));
    VLItemToolbarController *controller = editor->toolbarController();
    VLToolbar *toolbar = controller->toolbar();
    EXPECT_EQ(toolbar->identifier(), QStringLiteral("EditToolbar"));
    EXPECT_EQ(toolbar->itemIdentifiers(),
              (QStringList{"ModeGroup", "FlexibleSpace", "Link", "Image", "Upload", "Space", "Tag"}));
    // The allowed list has the same seven entries as the default one, in another order. The three
    // modes are not listed singly, since they sit inside ModeGroup, yet they are the ones that can
    // be selected.
    EXPECT_EQ(controller->allowedItemIdentifiers(),
              (QStringList{"ModeGroup", "Link", "Image", "Upload", "Tag", "FlexibleSpace", "Space"}));
    EXPECT_EQ(controller->selectableItemIdentifiers(), (QStringList{"EditMode", "PreviewMode", "TemplateMode"}));
    EXPECT_EQ(controller->itemForItemIdentifier(QStringLiteral("ModeGroup"))->paletteLabel(), QStringLiteral("Mode"));
    const struct
    {
        const char *identifier;
        const char *label;
        const char *toolTip;
        // The name of the command the item's view sends. It is empty for Tag, which offers a menu
        // instead of sending one command.
        QByteArray action;
    } items[] = {{"Link", "Link", "Insert Link", "insertLink"},
                 {"Image", "Image", "Insert Image", "insertImage"},
                 {"Upload", "Upload", "Upload and Insert", "uploadAndInsertFile"},
                 {"Tag", "Insert Tag", "Insert Tag", {}}};
    for (const auto &expected : items) {
        VLToolbarItem *item = controller->itemForItemIdentifier(QString::fromLatin1(expected.identifier));
        // Stops the test at an unknown identifier, as the lines below use the item's pointer.
        ASSERT_NE(item, nullptr) << expected.identifier;
        EXPECT_EQ(item->label(), QString::fromLatin1(expected.label));
        EXPECT_EQ(item->toolTip(), QString::fromLatin1(expected.toolTip));
        EXPECT_EQ(VLControlAction::action(item->view()), expected.action) << expected.identifier;
    }

    // Only the modes can be selected.
    controller->setSelectedItemIdentifier(QStringLiteral("PreviewMode"));
    EXPECT_EQ(controller->selectedItemIdentifier(), QStringLiteral("PreviewMode"));
    controller->setSelectedItemIdentifier(QStringLiteral("Link"));
    // Selecting an item that is not a mode clears the selection; PreviewMode does not stay
    // selected.
    EXPECT_TRUE(controller->selectedItemIdentifier().isEmpty());

    // Text only: the modes as checkable entries, the tags as a submenu.
    toolbar->setDisplayMode(VLToolbar::DisplayModeLabelOnly);
    QStringList shown;
    QMenu *tagSubmenu = nullptr;
    // In text-only display the toolbar's own actions are examined. The action with a menu is the
    // tags entry, and its menu must be the very object the controller hands out, so both ways in
    // show the same entries.
    for (QAction *action : toolbar->actions()) {
        shown.append(action->text());
        if (action->menu())
            tagSubmenu = action->menu();
    }
    EXPECT_TRUE(shown.contains(QStringLiteral("Template")));
    EXPECT_EQ(tagSubmenu, controller->insertHTMLMenu());
}

// Uses a toolbar controller in a plain window without an item editor, so the commands can find
// their target through the keyboard focus alone.
TEST_F(VLItemEditorModesTests, ButtonsAndTagsReachTheFocusedDescriptionEditor)
{
    VLItemToolbarController controller;
    QMainWindow window;
    window.addToolBar(controller.toolbar());
    auto *central = new QWidget;
    auto *description = new VLHTMLTextView(central);
    auto *otherField = new QLineEdit(central);
    // There is no layout, so the field is moved down by hand to keep it off the text view.
    otherField->move(0, 200);
    // The window takes ownership of the central widget and deletes it together with the two fields
    // inside it.
    window.setCentralWidget(central);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // hasFocus() is true only in an active window, so the focus waits below depend on this.
    window.activateWindow();
    VLToolbarItem *link = controller.itemForItemIdentifier(QStringLiteral("Link"));

    otherField->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return otherField->hasFocus(); }, 1000));
    // A plain line edit is no target for a link, so the button goes off with the focus there and
    // comes on again once the text view has it.
    EXPECT_FALSE(link->isEnabled());
    description->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return description->hasFocus(); }, 1000));
    EXPECT_TRUE(link->isEnabled());
    for (QAction *entry : controller.insertHTMLMenu()->actions()) {
        // Entries are told apart by the number in their data, not by their text. The entry with
        // 102 puts an empty pair of strong tags into the focused text view.
        if (entry->data().toInt() == 102)
            entry->trigger();
    }
    EXPECT_EQ(description->toPlainText(), QStringLiteral("<strong></strong>"));
}

// Changes go both ways: items rearranged in the first editor appear in the second, and a display
// mode set in the second appears in the first without disturbing the arrangement.
TEST_F(VLItemEditorModesTests, TheArrangementIsSharedByAllEditorsAndKeptAfterReopening)
{
    const QStringList arranged = {"Tag", "Space", "ModeGroup", "Link"};
    VLItemEditController *first = openEditor(feedItem(QStringLiteral("one")));
    VLItemEditController *second = openEditor(feedItem(QStringLiteral("two")));
    first->toolbarController()->toolbar()->setItemIdentifiers(arranged);
    EXPECT_EQ(second->toolbarController()->toolbar()->itemIdentifiers(), arranged);
    second->toolbarController()->toolbar()->setDisplayMode(VLToolbar::DisplayModeIconOnly);
    EXPECT_EQ(first->toolbarController()->toolbar()->displayMode(), VLToolbar::DisplayModeIconOnly);
    EXPECT_EQ(first->toolbarController()->toolbar()->itemIdentifiers(), arranged);
    // With all editors closed, no open toolbar is left to copy from, so the next editor must get
    // the arrangement from what was stored. The two earlier pointers are not used after this.
    VLTest::closeAllItemEditors();
    VLItemEditController *reopened = openEditor(feedItem(QStringLiteral("three")));
    EXPECT_EQ(reopened->toolbarController()->toolbar()->itemIdentifiers(), arranged);
}

TEST_F(VLItemEditorModesTests, TheGUIDCommandIsRetitledAsItsMenuOpens)
{
    // The publishing date is set before the editor opens. It is the one difference between the two
    // items that matters for the title of the command.
    feedItem(QStringLiteral("two"))->itemAttributes()->setLastPublished(QDateTime::currentDateTimeUtc());
    VLItemEditController *unpublished = openEditor(feedItem(QStringLiteral("one")));
    VLItemEditController *published = openEditor(feedItem(QStringLiteral("two")));
    QMenu *itemMenu = menuTitled(*unpublished, QStringLiteral("Item"));
    ASSERT_NE(itemMenu, nullptr);
    EXPECT_NE(validated(itemMenu, QStringLiteral("Make Editable")), nullptr);
    // The shorter prefix must find the same action, which shows that no earlier command in the
    // menu starts with "Make". The lookups below rely on that.
    EXPECT_EQ(validated(itemMenu, QStringLiteral("Make")), commandTitled(itemMenu, QStringLiteral("Make Editable")));
    // The whole text is compared here, since the prefix alone would also accept the title ending
    // in an ellipsis.
    EXPECT_EQ(commandTitled(itemMenu, QStringLiteral("Make"))->text(), QStringLiteral("Make Editable"));
    // For a published item the title ends in an ellipsis, the usual sign that a command asks
    // something before it acts.
    EXPECT_EQ(validated(menuTitled(*published, QStringLiteral("Item")), QStringLiteral("Make"))->text(),
              QStringLiteral("Make Editable\u2026"));
    unpublished->toggleGUIDEditable();
    EXPECT_EQ(validated(itemMenu, QStringLiteral("Make"))->text(), QStringLiteral("Make Uneditable"));
    EXPECT_FALSE(validated(itemMenu, QStringLiteral("Revert"))->isEnabled());
}

// The signature command needs three things at once: a Sparkle pane, the feed's Sparkle extension,
// and the pane's consent. They are added one by one, and the menu is validated after each change.
TEST_F(VLItemEditorModesTests, PaneCommandsNeedTheirExtensionAndPaneAndReachIt)
{
    VLItemEditController *editor = openEditor(feedItem(QStringLiteral("one")));
    QMenu *enclosureMenu = menuTitled(*editor, QStringLiteral("Enclosure"));
    ASSERT_NE(enclosureMenu, nullptr);
    // No pane yet: the commands are off, and sending them does nothing.
    EXPECT_FALSE(validated(enclosureMenu, QStringLiteral("Generate DSA Signature for File"))->isEnabled());
    editor->removeEnclosureUpload(nullptr);
    editor->generateDSASignatureForFile(nullptr);

    auto *enclosurePane = new VLRecordingPane;
    auto *sparklePane = new VLRecordingPane;
    editor->setPane(VLItemEditorMenuRules::Pane::Enclosure, enclosurePane);
    editor->setPane(VLItemEditorMenuRules::Pane::Sparkle, sparklePane);
    // The pane is there but the extension is still off, so the command stays off.
    EXPECT_FALSE(validated(enclosureMenu, QStringLiteral("Generate DSA Signature for File"))->isEnabled());
    m_feed->setUseSparkleExtension(true);
    EXPECT_TRUE(validated(enclosureMenu, QStringLiteral("Generate DSA Signature for File"))->isEnabled());
    // Pane and extension are both in place now, so the pane's own answer is what turns the command
    // off.
    sparklePane->allowsMenuItems = false;
    EXPECT_FALSE(validated(enclosureMenu, QStringLiteral("Generate DSA Signature for File"))->isEnabled());
    // The fetch commands need an enclosure address.
    EXPECT_FALSE(validated(enclosureMenu, QStringLiteral("Fetch Attributes From Web"))->isEnabled());
    editor->item()->enclosure()->setURL(QUrl(QStringLiteral("https://example.com/a.mp3")));
    EXPECT_TRUE(validated(enclosureMenu, QStringLiteral("Fetch Attributes From Web"))->isEnabled());

    // trigger() does nothing on a disabled action. The validation just above left this one
    // enabled, so it can be looked up without validating again.
    commandTitled(enclosureMenu, QStringLiteral("Fetch Attributes From Web"))->trigger();
    // The editor's method has another name than the pane's slot: removeEnclosureUpload() arrives
    // as removeUpload, with the sender passed on unchanged.
    editor->removeEnclosureUpload(editor);
    editor->generateDSASignatureForFile(enclosureMenu);
    // Commands go to the pane they belong to, in the order sent: two reach the Enclosure pane, and
    // the signature reaches only the Sparkle pane.
    EXPECT_EQ(enclosurePane->received, (QStringList{"fetchAttributesFromWeb", "removeUpload"}));
    EXPECT_EQ(enclosurePane->senders.at(1), editor);
    EXPECT_EQ(sparklePane->received, QStringList{"generateDSASignatureForFile"});
    EXPECT_EQ(sparklePane->senders.at(0), enclosureMenu);
}

TEST_F(VLItemEditorModesTests, TheReadMoreBreakIsOfferedOnceWhilePostingToWordPress)
{
    VLItemEditController *editor = openEditor(feedItem(QStringLiteral("one")));
    QMenu *tags = editor->toolbarController()->insertHTMLMenu();
    // Counted before the menu is first shown, as the base for telling how many entries are added
    // and whether they all go away again.
    const qsizetype plainCount = tags->actions().size();
    const auto readMoreEntries = [tags] {
        qsizetype count = 0;
        // Entries are counted by tag number, so a repeated break would be noticed even if its
        // title differed.
        for (const QAction *action : tags->actions())
            count += action->data().toInt() == VLItemToolbarController::ReadMoreBreakTag ? 1 : 0;
        return count;
    };
    emit tags->aboutToShow();
    EXPECT_EQ(readMoreEntries(), 0);

    // The weblog software value 1 makes the editor post to WordPress. The value 2 further down is
    // still a weblog, but one without the break.
    m_feed->feedAttributes()->setWeblog(
        VLLibraryObject::initWithPropertyListRepresentation<VLWeblog>({{QStringLiteral("weblogSoftware"), 1}}));
    EXPECT_TRUE(editor->postingToWordPress());
    // The menu is announced twice on purpose: entries added at each opening would pile up, and the
    // count below would be 2.
    emit tags->aboutToShow();
    emit tags->aboutToShow();
    EXPECT_EQ(readMoreEntries(), 1);
    // Two entries are added at the end, a separator and the break. With 10 plain entries, the
    // separator is at index 10 and the break at 11.
    EXPECT_EQ(tags->actions().size(), plainCount + 2);
    EXPECT_TRUE(tags->actions().at(plainCount)->isSeparator());
    EXPECT_EQ(tags->actions().last()->text(), QStringLiteral("Read More Break"));

    m_feed->feedAttributes()->setWeblog(
        VLLibraryObject::initWithPropertyListRepresentation<VLWeblog>({{QStringLiteral("weblogSoftware"), 2}}));
    EXPECT_TRUE(editor->postingToWeblog());
    emit tags->aboutToShow();
    EXPECT_EQ(readMoreEntries(), 0);
    // The separator has to go along with the break, or the count would stay one too high.
    EXPECT_EQ(tags->actions().size(), plainCount);
}

TEST_F(VLItemEditorModesTests, ToolbarPredicatesFollowTheModeTheFocusAndTheFeed)
{
    VLItemEditController *editor = openEditorWithContent(QSize(600, 350));
    // A toolbar item made by hand whose button sends editTemplate. It is not part of the editor's
    // toolbar, so the answer must come from the action and the mode.
    auto *editTemplateButton = new QToolButton;
    VLControlAction::setAction(editTemplateButton, "editTemplate");
    VLToolbarItem editTemplate(QStringLiteral("EditTemplate"), nullptr);
    editTemplate.setView(editTemplateButton);
    EXPECT_TRUE(editor->validateToolbarItem(&editTemplate));
    editor->showPreview();
    EXPECT_FALSE(editor->validateToolbarItem(&editTemplate));
    // Preview turns off the template command but not the Link item, so validation does not simply
    // refuse everything outside Edit mode.
    EXPECT_TRUE(editor->validateToolbarItem(editor->toolbarController()->itemForItemIdentifier(QStringLiteral("Link"))));
    editor->showEditView();

    // The insert commands need the focus in the description. Being in Edit mode is not enough.
    EXPECT_FALSE(editor->canInsertLink());
    editor->descriptionView()->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor->descriptionView()->hasFocus(); }, 1000));
    EXPECT_TRUE(editor->canInsertLink());
    EXPECT_TRUE(editor->canInsertImage());
    EXPECT_TRUE(editor->canUploadAndInsertFile());

    // An item already in the feed cannot be saved as a draft, while one newly made for the feed
    // can.
    EXPECT_FALSE(editor->canSaveAsDraft());
    VLItemEditController *newItemEditor = openEditor(VLFeedItem::feedItemWithFeed(m_feed));
    EXPECT_TRUE(newItemEditor->canSaveAsDraft());
}

TEST_F(VLItemEditorModesTests, ThePodcastPanesTextViewTakesTheRoomBelowTheRowsOnlyForAPodcast)
{
    VLItemEditController *editor = openEditor(feedItem(QStringLiteral("one")));
    QWidget *description = editor->configurableView()->stretchyView();
    ASSERT_NE(description, nullptr);
    auto *podcastPane = new VLRecordingPane;
    auto *summary = new QWidget;
    // The pane offers its text view as a dynamic property, which can be read by name from a plain
    // QObject.
    podcastPane->setProperty("textView", QVariant::fromValue<QWidget *>(summary));
    editor->setPane(VLItemEditorMenuRules::Pane::ITunes, podcastPane);

    // The pane alone changes nothing: with the extension off, the description must stay the view
    // that stretches.
    editor->updateTemplate();
    EXPECT_EQ(editor->configurableView()->stretchyView(), description);
    m_feed->setUseiTunesExtension(true);
    editor->updateTemplate();
    EXPECT_EQ(editor->configurableView()->stretchyView(), summary);
    // A template changed elsewhere sets the view again.
    m_feed->setUseiTunesExtension(false);
    // Posted without an object, so it names no particular template; the editor must still choose
    // the stretching view again.
    VLNotificationCenter::defaultCenter().postNotification(VLItemTemplateDidChangeNotification, nullptr);
    EXPECT_EQ(editor->configurableView()->stretchyView(), description);
    // The description must be shown again and not merely be named as the stretching view.
    // isVisibleTo() answers for the view as parent, whether or not the window itself is showing.
    EXPECT_TRUE(description->isVisibleTo(editor->configurableView()));
}

TEST_F(VLItemEditorModesTests, ARemovedCategoryLeavesTheItemAndItsUndoSteps)
{
    const std::shared_ptr<VLCategory> news = VLCategory::categoryWithName(QStringLiteral("News"), QString());
    feedItem(QStringLiteral("one"))->setCategories({news});
    VLItemEditController *editor = openEditor(feedItem(QStringLiteral("one")));
    // Leaves a step on the undo stack that has nothing to do with categories, so that its
    // disappearance at the end means something.
    editTitle(*editor, QStringLiteral("Changed"));
    ASSERT_TRUE(editor->undoManager()->canUndo());
    // A renamed category shows its new name in the field at once.
    VLTokenField *categoriesField = editor->categoriesField();
    ASSERT_NE(categoriesField, nullptr);
    // Posted before any rename: the field must read the name from the category and so keep showing
    // News.
    VLNotificationCenter::defaultCenter().postNotification(VLCategoryNameDidChangeNotification,
                                                           editor->item()->categories().first().get());
    EXPECT_EQ(categoriesField->tokenTitles(), QStringList{QStringLiteral("News")});
    {
        // Keeps the rename from adding an undo step of its own. The braces end the pause before
        // the notification is posted.
        VLUndoRegistrationPause pause(editor->undoManager());
        editor->item()->categories().first()->setName(QStringLiteral("World"));
    }
    VLNotificationCenter::defaultCenter().postNotification(VLCategoryNameDidChangeNotification,
                                                           editor->item()->categories().first().get());
    EXPECT_EQ(categoriesField->tokenTitles(), QStringList{QStringLiteral("World")});

    VLNotificationCenter::defaultCenter().postNotification(VLItemCategoryRemovedNotification,
                                                           editor->item()->categories().first().get());
    EXPECT_TRUE(editor->item()->categories().isEmpty());
    EXPECT_TRUE(categoriesField->tokenTitles().isEmpty());
    // The whole undo stack is emptied, the title change included, so no step is left that could
    // bring the removed category back.
    EXPECT_FALSE(editor->undoManager()->canUndo());
}

// The editor in each mode, saved to build/screenshots/ for a look by eye. On a real X server:
// QT_QPA_PLATFORM=xcb xvfb-run -a build/tests/editors/editors_tests --gtest_filter='*ModesScreenshot*'
TEST_F(VLItemEditorModesTests, ModesScreenshot)
{
    VLItemEditController *editor = openEditorWithContent(QSize(640, 420));
    // QStringLiteral takes only a literal, so the build must define the macro as a quoted string.
    const QString folder = QStringLiteral(VELMOR_SCREENSHOT_DIR);
    ASSERT_TRUE(QDir().mkpath(folder));
    const struct
    {
        int mode;
        const char *name;
    } modes[] = {{0, "item-editor-edit.png"}, {1, "item-editor-preview.png"}, {2, "item-editor-template.png"}};
    for (const auto &shot : modes) {
        if (shot.mode == 0)
            editor->showEditView();
        else if (shot.mode == 1)
            editor->showPreview();
        else
            editor->showTemplate();
        // Keeps events running for 200 ms, so the new content can lay itself out and paint before
        // it is grabbed.
        QTest::qWait(200);
        ASSERT_TRUE(editor->window()->grab().save(folder + u'/' + QString::fromLatin1(shot.name))) << shot.name;
    }
}

} // namespace

#include "VLItemEditorModesTests.moc"
