#include "controls/VLControlAction.h"
#include "librarywindow/VLLibraryToolbarController.h"
#include "librarywindow/VLPublishButton.h"
#include "controls/VLToolbar.h"
#include "controls/VLToolbarCustomizeDialog.h"
#include "controls/VLToolbarItem.h"

#include "platform/VLUserDefaults.h"

#include "VLTestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>

namespace {

const QString Space = VLToolbar::SpaceItemIdentifier;
const QString FlexibleSpace = VLToolbar::FlexibleSpaceItemIdentifier;

// A window with a text field that takes the focus, standing for the library window as a target.
class Window : public QWidget
{
    Q_OBJECT

public:
    // The field is a child of the window, so it is deleted with it, and focusing the field puts
    // the window into the focus chain.
    Window() : field(new QLineEdit(this)) {}

    QLineEdit *field;
    // The actions that reached the window, in order. Tests compare the whole list, so an extra or
    // repeated call fails as well.
    QStringList received;
};

// Answers every action and decides through validateToolbarItem.
class ValidatingWindow : public Window
{
    Q_OBJECT

public:
    // Refuses New Item alone and accepts the rest. Q_INVOKABLE makes the method callable by name
    // through the meta-object, which is how a target without a common interface can be asked.
    Q_INVOKABLE bool validateToolbarItem(VLToolbarItem *item)
    {
        return item->itemIdentifier() != QStringLiteral("NewItem");
    }
    // Never asked: validateToolbarItem comes first.
    Q_INVOKABLE bool canNewItem() { return false; }

public slots:
    void newItem() { received.append(QStringLiteral("newItem")); }
    void reloadFeed(QObject *sender)
    {
        received.append(QStringLiteral("reloadFeed ") + sender->metaObject()->className());
    }
    void publish() { received.append(QStringLiteral("publish")); }
};

// Answers New Item and Reload, each with its can-predicate.
class PredicateWindow : public Window
{
    Q_OBJECT

public:
    // Tests set this before a validation to choose the answer of canReloadFeed.
    bool feedSelected = false;
    Q_INVOKABLE bool canReloadFeed() const { return feedSelected; }
    Q_INVOKABLE bool canNewItem() const { return true; }

public slots:
    // Empty because only its presence matters: without the slot New Item would have no target here
    // and would be disabled whatever canNewItem says.
    void newItem() {}
    void reloadFeed() { received.append(QStringLiteral("reloadFeed")); }
};

// Answers Reload only, with neither validation.
class PlainWindow : public Window
{
    Q_OBJECT

public slots:
    void reloadFeed() { received.append(QStringLiteral("reloadFeed")); }
};

// Clears the stored arrangement on both sides of each test. A controller starts from that entry,
// so a leftover from the customising test would change the items the others expect.
class VLToolbarControllerTests : public ::testing::Test
{
protected:
    void SetUp() override { VLUserDefaults::standardUserDefaults().removeObjectForKey(ToolbarKey); }
    void TearDown() override { VLUserDefaults::standardUserDefaults().removeObjectForKey(ToolbarKey); }

    // Gives the window's field the keyboard focus.
    static void focus(Window &window)
    {
        window.show();
        QApplication::setActiveWindow(&window);
        window.field->setFocus();
        // Activation can arrive later through the event loop, so the focus is waited for rather
        // than read at once. A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_TRUE(VLTest::waitUntil([&] { return QApplication::focusWidget() == window.field; }));
    }

    // Identifier and enabled state of every item shown.
    static std::map<QString, bool> enabledStates(const VLToolbarController &controller)
    {
        // Spaces are not among the visible items, and Remove is not shown by default, so the
        // expected maps name neither. A map compares as a whole, so an unexpected item fails the
        // test too.
        std::map<QString, bool> states;
        for (const VLToolbarItem *item : controller.toolbar()->visibleItems())
            states[item->itemIdentifier()] = item->isEnabled();
        return states;
    }

    // What the toolbar widget holds: each item's identifier, or the text of a menu form.
    static QStringList shownActions(const VLToolbar &toolbar)
    {
        QStringList shown;
        // A space is an action that is neither a VLToolbarItem nor has a text, so both branches
        // pass over it. An arrangement of eight identifiers with two spaces among them therefore
        // gives six entries in icon mode.
        for (QAction *action : toolbar.actions()) {
            if (const auto *item = qobject_cast<VLToolbarItem *>(action))
                shown.append(item->itemIdentifier());
            else if (!action->text().isEmpty())
                shown.append(action->text());
        }
        return shown;
    }

    // Must be the key the controller itself uses. Otherwise clearing it would have no effect, and
    // the damaged values stored in the last test would not be read.
    inline static const QString ToolbarKey = QStringLiteral("LibraryToolbar");
};

} // namespace

TEST_F(VLToolbarControllerTests, MakesTheLibraryItemsInTheirDefaultArrangement)
{
    VLLibraryToolbarController controller;
    const QStringList defaults{QStringLiteral("NewFeed"),
                               QStringLiteral("NewItem"),
                               Space,
                               QStringLiteral("Reload"),
                               QStringLiteral("Publish"),
                               Space,
                               QStringLiteral("ShareGroup"),
                               FlexibleSpace,
                               QStringLiteral("Search")};
    EXPECT_EQ(controller.defaultItemIdentifiers(), defaults);
    EXPECT_EQ(controller.toolbar()->itemIdentifiers(), defaults);
    // Spaces take an action each, so nine identifiers make nine actions.
    EXPECT_EQ(controller.toolbar()->actions().size(), defaults.size());
    // Unlike the default arrangement, this list has Remove, and it names the ordinary space once
    // although the default uses it twice.
    EXPECT_EQ(controller.allowedItemIdentifiers(),
              (QStringList{QStringLiteral("NewFeed"), QStringLiteral("NewItem"), QStringLiteral("ShareGroup"),
                           QStringLiteral("Reload"), QStringLiteral("Publish"), QStringLiteral("Search"),
                           QStringLiteral("Remove"), FlexibleSpace, Space}));

    // ShareGroup is not in this table; its palette label is checked separately below.
    const std::pair<const char *, const char *> labels[] = {
        {"NewFeed", "New Feed"}, {"NewItem", "New Item"}, {"Reload", "Reload"},
        {"Publish", "Publish"},  {"Search", "Search"},    {"Remove", "Remove"},
    };
    for (const auto &[identifier, label] : labels) {
        SCOPED_TRACE(identifier);
        VLToolbarItem *item = controller.itemForItemIdentifier(QString::fromLatin1(identifier));
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->label(), QString::fromLatin1(label));
        EXPECT_EQ(item->paletteLabel(), QString::fromLatin1(label));
        EXPECT_EQ(controller.itemForItemIdentifier(QString::fromLatin1(identifier)), item)
            << "the same object";
    }
    EXPECT_EQ(controller.itemForItemIdentifier(QStringLiteral("ShareGroup"))->paletteLabel(),
              QStringLiteral("Share"));
    EXPECT_EQ(controller.itemForItemIdentifier(QStringLiteral("Links")), nullptr)
        << "a member is not an item";
    // Unknown identifiers give null, and so does a space: it has a place in the arrangement but no
    // item to ask for here. Callers have to check the result.
    EXPECT_EQ(controller.itemForItemIdentifier(QStringLiteral("Bookmarks")), nullptr);
    EXPECT_EQ(controller.itemForItemIdentifier(Space), nullptr);

    // The view is the very control the accessor returns, so a change made through either reaches
    // the same widget.
    EXPECT_EQ(controller.itemForItemIdentifier(QStringLiteral("Publish"))->view(),
              controller.publishButton());
    EXPECT_EQ(controller.itemForItemIdentifier(QStringLiteral("Search"))->view(), controller.searchField());
    EXPECT_EQ(controller.searchField()->placeholderText(), QStringLiteral("Search"));
    EXPECT_TRUE(controller.searchField()->isClearButtonEnabled());
    // Each segment opens its own menu at once.
    EXPECT_EQ(controller.linksButton()->menu(), controller.linksMenu());
    EXPECT_EQ(controller.shareButton()->menu(), controller.shareMenu());
    EXPECT_EQ(controller.addFeedButton()->menu(), controller.addFeedMenu());
    for (const QToolButton *button :
         {controller.linksButton(), controller.shareButton(), controller.addFeedButton()})
        EXPECT_EQ(button->popupMode(), QToolButton::InstantPopup);
}

TEST_F(VLToolbarControllerTests, ItemsAreValidatedThroughTheirTargets)
{
    struct Case
    {
        const char *name;
        // A factory rather than a window, so that each window is made inside the loop, after the
        // previous one has been destroyed and can no longer answer.
        std::function<std::unique_ptr<Window>()> makeWindow;
        std::map<QString, bool> enabled;
    };
    // Builds the full map from the three states that vary, in the order New Item, Reload, Publish.
    // For example enabledWith(false, true, true) expects New Item alone to be disabled.
    const auto enabledWith = [](bool newItem, bool reload, bool publish) {
        // Items without an action stay enabled whatever answers.
        return std::map<QString, bool>{
            {QStringLiteral("NewFeed"), true},    {QStringLiteral("NewItem"), newItem},
            {QStringLiteral("Reload"), reload},   {QStringLiteral("Publish"), publish},
            {QStringLiteral("ShareGroup"), true}, {QStringLiteral("Search"), true}};
    };
    const Case cases[] = {
        {"validateToolbarItem decides", [] { return std::make_unique<ValidatingWindow>(); },
         enabledWith(false, true, true)},
        {"can-predicates decide; no one answers publish", [] { return std::make_unique<PredicateWindow>(); },
         enabledWith(true, false, false)},
        {"a can-predicate saying yes",
         [] {
             // The same class as in the case before with only the flag turned, so Reload changes
             // to enabled while Publish stays disabled for want of a slot.
             auto window = std::make_unique<PredicateWindow>();
             window->feedSelected = true;
             return window;
         },
         enabledWith(true, true, false)},
        {"neither: enabled when answered", [] { return std::make_unique<PlainWindow>(); },
         enabledWith(false, true, false)},
        {"no target: disabled", [] { return std::make_unique<Window>(); }, enabledWith(false, false, false)},
    };
    // One controller serves all cases, so each validation must overwrite what the last one left.
    // Publish, for instance, is enabled by the first case and has to be disabled again by the
    // second.
    VLLibraryToolbarController controller;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<Window> window = c.makeWindow();
        focus(*window);
        // Called outright, although a focus change validates too, so that this test depends on the
        // rules of validation alone.
        controller.validateVisibleItems();
        EXPECT_EQ(enabledStates(controller), c.enabled);
        // The button inside the item has to agree with the item, as it is the button that takes
        // the click.
        EXPECT_EQ(controller.reloadButton()->isEnabled(), c.enabled.at(QStringLiteral("Reload")));
        // The menu form follows its item.
        EXPECT_EQ(
            controller.itemForItemIdentifier(QStringLiteral("Reload"))->menuFormRepresentation()->isEnabled(),
            c.enabled.at(QStringLiteral("Reload")));
    }
}

// Goes through the places where a target for Reload is sought, from the last to the first: the
// application controller, then the focused or active window, then a target set on the control
// itself. Each new stage has to take over from the one before while that one is still there.
TEST_F(VLToolbarControllerTests, TheFocusChainComesBeforeTheApplicationControllerAndAfterAnOwnTarget)
{
    VLLibraryToolbarController controller;
    PredicateWindow applicationController;
    controller.setApplicationController(&applicationController);
    VLToolbarItem *reload = controller.itemForItemIdentifier(QStringLiteral("Reload"));

    // Nothing in the focus chain answers: the application controller does, and says no.
    Window bare;
    focus(bare);
    controller.validateVisibleItems();
    EXPECT_FALSE(reload->isEnabled());
    // The application controller's canNewItem says yes, which proves that it was asked. The
    // disabled Reload above is therefore its refusal and not just the lack of a target.
    EXPECT_TRUE(controller.itemForItemIdentifier(QStringLiteral("NewItem"))->isEnabled());

    // A focus change alone validates again: the focused window answers before the application controller.
    PlainWindow plain;
    focus(plain);
    // PlainWindow has no predicate, so having the slot is enough. Keep validateVisibleItems out of
    // this step: calling it would hide a lost reaction to the focus change.
    EXPECT_TRUE(reload->isEnabled());
    controller.reloadButton()->click();
    EXPECT_EQ(plain.received, QStringList{QStringLiteral("reloadFeed")});
    // The action ends at the first object that answers and is not passed on as well.
    EXPECT_TRUE(applicationController.received.isEmpty());
    // With nothing focused, the active window still answers.
    plain.field->clearFocus();
    ASSERT_EQ(QApplication::focusWidget(), nullptr);
    controller.validateVisibleItems();
    EXPECT_TRUE(reload->isEnabled());

    // The control's own target wins over both.
    PredicateWindow own;
    // This window is never shown or focused, so only the target set on the button can lead to it.
    VLControlAction::setTarget(controller.reloadButton(), &own);
    controller.validateVisibleItems();
    // A refusal by the control's own target is final. The plain window, which would enable Reload,
    // is not asked in its place.
    EXPECT_FALSE(reload->isEnabled());
    own.feedSelected = true;
    controller.validateVisibleItems();
    // Triggered through the menu form instead of the button, which shows that the form follows the
    // target set on the button.
    reload->menuFormRepresentation()->trigger();
    EXPECT_EQ(own.received, QStringList{QStringLiteral("reloadFeed")});
    EXPECT_EQ(plain.received.size(), 1);
}

TEST_F(VLToolbarControllerTests, TheActionGoesWithTheSender)
{
    VLLibraryToolbarController controller;
    ValidatingWindow window;
    focus(window);
    controller.addItemButton()->click(); // refused by the window's validation
    controller.reloadButton()->click();
    controller.publishButton()->click();
    // The class recorded for Reload shows that the sender is the clicked button and not its
    // toolbar item. The refused New Item leaves no entry.
    EXPECT_EQ(window.received,
              (QStringList{QStringLiteral("reloadFeed VLToolbarButton"), QStringLiteral("publish")}));
}

TEST_F(VLToolbarControllerTests, ACustomisedArrangementAndModeSurviveARelaunch)
{
    {
        // This controller lives in a block of its own so that it is gone before the next one is
        // made. The second can then know the arrangement only from the user defaults.
        VLLibraryToolbarController controller;
        // Declared after the controller and so destroyed before it, since the dialog works on the
        // controller's toolbar.
        VLToolbarCustomizeDialog dialog(controller.toolbar());
        // The dialog's widgets are found by object name, so renaming one there breaks this test.
        auto *available = dialog.findChild<QListWidget *>(QStringLiteral("availableItems"));
        auto *shown = dialog.findChild<QListWidget *>(QStringLiteral("toolbarItems"));
        auto click = [&](const char *name) {
            dialog.findChild<QPushButton *>(QString::fromLatin1(name))->click();
        };
        ASSERT_TRUE(available && shown);
        // Only what the toolbar does not show yet is offered, besides the spaces.
        QStringList offered;
        for (int row = 0; row < available->count(); ++row)
            offered.append(available->item(row)->text());
        // The allowed list has nine entries, and six of them are items already shown. The
        // remaining three keep their order.
        EXPECT_EQ(offered, (QStringList{QStringLiteral("Remove"), QStringLiteral("Flexible Space"),
                                        QStringLiteral("Space")}));

        // Rows refer to the list as it stands at each step. Without Search eight entries are left;
        // Remove goes in at row 1, stays selected and moves down to row 2, behind New Item. The
        // first space is then at row 3. Changing the order of these steps changes what the row
        // numbers mean.
        shown->setCurrentRow(8); // Search
        click("remove");
        shown->setCurrentRow(0);
        available->setCurrentItem(available->findItems(QStringLiteral("Remove"), Qt::MatchExactly).value(0));
        click("add");            // after New Feed
        click("moveDown");       // after New Item
        shown->setCurrentRow(3); // the first space
        click("remove");
        auto *mode = dialog.findChild<QComboBox *>(QStringLiteral("displayMode"));
        // The entries carry the enum value as their data, so the lookup does not depend on their
        // order or text.
        mode->setCurrentIndex(mode->findData(int(VLToolbar::DisplayModeLabelOnly)));
        // Nothing changes before the dialog is accepted.
        EXPECT_EQ(controller.toolbar()->itemIdentifiers().size(), 9);
        // Accepting applies the edits and stores them: nine entries less Search and one space,
        // plus Remove, make the eight expected below.
        dialog.accept();
    }

    VLLibraryToolbarController relaunched;
    const QStringList expected{QStringLiteral("NewFeed"),    QStringLiteral("NewItem"),
                               QStringLiteral("Remove"),     QStringLiteral("Reload"),
                               QStringLiteral("Publish"),    Space,
                               QStringLiteral("ShareGroup"), FlexibleSpace};
    EXPECT_EQ(relaunched.toolbar()->itemIdentifiers(), expected);
    EXPECT_EQ(relaunched.toolbar()->displayMode(), VLToolbar::DisplayModeLabelOnly);

    // Text only: every button item as its menu form; New Feed, Links and Share as menus.
    const VLToolbar &toolbar = *relaunched.toolbar();
    // Eight identifiers give seven texts: the two spaces are passed over, and ShareGroup is split
    // into Links and Share.
    EXPECT_EQ(shownActions(toolbar),
              (QStringList{QStringLiteral("New Feed"), QStringLiteral("New Item"), QStringLiteral("Remove"),
                           QStringLiteral("Reload"), QStringLiteral("Publish"), QStringLiteral("Links"),
                           QStringLiteral("Share")}));
    // QWidget::actions() returns a new list on each call, so one copy is kept for both ends of the
    // search below.
    const QList<QAction *> actions = toolbar.actions();
    // Actions without a menu are entered with null. The spaces share the empty text as their key
    // and replace one another, which does no harm as only titled entries are looked up.
    QMap<QString, QMenu *> menus;
    for (QAction *action : actions)
        menus.insert(action->text(), action->menu());
    EXPECT_EQ(menus.value(QStringLiteral("New Feed")), relaunched.addFeedMenu());
    EXPECT_EQ(menus.value(QStringLiteral("Links")), relaunched.linksMenu());
    EXPECT_EQ(menus.value(QStringLiteral("Share")), relaunched.shareMenu());
    for (const QString &title : {QStringLiteral("New Feed"), QStringLiteral("Links")}) {
        QAction *action =
            *std::find_if(actions.begin(), actions.end(), [&](QAction *a) { return a->text() == title; });
        // Qt makes this tool button for the action and does not choose InstantPopup by itself, so
        // the mode has to be set on it for the menu to open at the first press.
        auto *button = qobject_cast<QToolButton *>(toolbar.widgetForAction(action));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->popupMode(), QToolButton::InstantPopup);
    }

    // Back to icons: the controls themselves again.
    relaunched.toolbar()->setDisplayMode(VLToolbar::DisplayModeIconOnly);
    EXPECT_EQ(shownActions(toolbar), (QStringList{QStringLiteral("NewFeed"), QStringLiteral("NewItem"),
                                                  QStringLiteral("Remove"), QStringLiteral("Reload"),
                                                  QStringLiteral("Publish"), QStringLiteral("ShareGroup")}));
    // The display mode has to reach the control too, not only the toolbar's list of actions.
    EXPECT_EQ(relaunched.reloadButton()->toolButtonStyle(), Qt::ToolButtonIconOnly);
}

TEST_F(VLToolbarControllerTests, ADamagedStoredArrangementIsReadSafely)
{
    struct Case
    {
        const char *name;
        QVariant stored;
        QStringList identifiers;
        VLToolbar::DisplayMode mode;
    };
    // Made while nothing is stored, so it supplies the arrangement that damaged values must fall
    // back to.
    VLLibraryToolbarController defaults;
    const QStringList defaultIdentifiers = defaults.defaultItemIdentifiers();
    // In the second case three of six stored identifiers remain: Bookmarks is unknown, the second
    // Reload is a repeat, and Links is a member of a group and not an item. Repeats are dropped
    // for items only, so both spaces stay. A dictionary without identifiers gives the default
    // arrangement, and a mode that is not known gives icons with labels.
    const Case cases[] = {
        {"not a dictionary", QStringLiteral("NewFeed"), defaultIdentifiers,
         VLToolbar::DisplayModeIconAndLabel},
        {"unknown and repeated items dropped, spaces kept",
         QVariantMap{{QStringLiteral("itemIdentifiers"),
                      QStringList{QStringLiteral("Reload"), QStringLiteral("Bookmarks"), Space, Space,
                                  QStringLiteral("Reload"), QStringLiteral("Links")}},
                     {QStringLiteral("displayMode"), 2}},
         QStringList{QStringLiteral("Reload"), Space, Space}, VLToolbar::DisplayModeIconOnly},
        {"an unknown mode", QVariantMap{{QStringLiteral("displayMode"), 7}}, defaultIdentifiers,
         VLToolbar::DisplayModeIconAndLabel},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Stored before the controller is made, since the checks follow its construction with no
        // call to read the entry again.
        VLUserDefaults::standardUserDefaults().setObject(c.stored, ToolbarKey);
        VLLibraryToolbarController controller;
        EXPECT_EQ(controller.toolbar()->itemIdentifiers(), c.identifiers);
        EXPECT_EQ(controller.toolbar()->displayMode(), c.mode);
    }
}

#include "VLToolbarControllerTests.moc"
