/*
 * Drives the preferences window by its toolbar items, its show methods and the keyboard, then
 * checks the pane, title, frame and checked item that result. Most tests follow one path: show the
 * window, trigger an item, wait for the animated switch to end, then read the state. The current
 * pane changes at once, but the frame is final only after the animation, so geometry is read after
 * the wait. The last two tests build a whole application object, which makes a preferences
 * controller separate from the fixture's.
 */
#include "VLOpenedURLRecorder.h"
#include "VLPrefsTestFixture.h"
#include "VLScriptedAlerts.h"

#include "VLTestSupport.h"
#include "app/VLAppController.h"
#include "app/VLLaunchArguments.h"
#include "app/VLPrefsController.h"
#include "app/VLPrefsViewController.h"
#include "controls/VLToolbar.h"
#include "editors/VLEditTemplateController.h"
#include "librarywindow/VLMainMenuBar.h"

#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTest>
#include <QToolBar>

class VLPrefsControllerTest : public VLPrefsTestFixture
{
protected:
    // The assertion leaves only this helper when the wait fails; the failure is recorded, but the
    // calling test runs on.
    void waitForSwitch()
    {
        ASSERT_TRUE(VLTest::waitUntil([this] { return !controller().isAnimating(); }));
    }
    // Puts a number the artwork field cannot take into it, as typing would.
    QSpinBox *typeIntoArtworkField(const QString &text)
    {
        // The lookup searches the current pane only, so the Podcasts pane must be showing, or the
        // result is null and the next line crashes.
        auto *field = child<QSpinBox>(QStringLiteral("VLPodcastArtworkDimension"));
        field->setFocus();
        // Selecting the old value first makes the typed digits replace it rather than join it.
        field->selectAll();
        QTest::keyClicks(field, text);
        return field;
    }
};

TEST_F(VLPrefsControllerTest, TheToolbarHoldsTheTenPanesInOrderAndCannotBeHidden)
{
    VLPrefsToolbarController *toolbar = controller().toolbarController();
    const QStringList identifiers = {"GeneralPrefs",  "EditorPrefs",       "FontsPrefs",   "PreviewPrefs",
                                     "PodcastPrefs",  "ItemTemplatePrefs", "PublishPrefs", "MarkdownPrefs",
                                     "SWUpdatePrefs", "AdvancedPrefs"};
    // The same list serves three questions: which items are present, which are there by default
    // and which can be selected. Order counts in all three comparisons.
    EXPECT_EQ(toolbar->itemIdentifiersArray(), identifiers);
    EXPECT_EQ(toolbar->defaultItemIdentifiers(), identifiers);
    EXPECT_EQ(toolbar->selectableItemIdentifiers(), identifiers);
    EXPECT_EQ(toolbarItem("FontsPrefs")->label(), QStringLiteral("Fonts & Colors"));
    EXPECT_EQ(toolbarItem("PodcastPrefs")->toolTip(), QStringLiteral("Podcasting Preferences"));
    EXPECT_EQ(toolbarItem("SWUpdatePrefs")->label(), QStringLiteral("Update"));
    for (const QString &identifier : identifiers) {
        EXPECT_TRUE(toolbarItem(identifier)->isCheckable()) << qPrintable(identifier);
        EXPECT_FALSE(toolbarItem(identifier)->icon().isNull()) << qPrintable(identifier);
    }

    QToolBar *bar = toolbar->toolbar();
    // Qt gives every toolbar an action that shows or hides it. Here that action must be neither
    // visible nor enabled, and the window must offer no context menu that could carry it.
    EXPECT_FALSE(bar->toggleViewAction()->isVisible());
    EXPECT_FALSE(bar->toggleViewAction()->isEnabled());
    EXPECT_FALSE(bar->isMovable());
    EXPECT_EQ(window().createPopupMenu(), nullptr);
    EXPECT_FALSE(toolbar->toolbar()->allowsUserCustomization());
    EXPECT_FALSE(toolbar->toolbar()->autosavesConfiguration());
}

TEST_F(VLPrefsControllerTest, TheFirstShowPlacesTheGeneralPaneCentredAndLaterShowsKeepTheLastPane)
{
    controller().showPrefsWindow();
    ASSERT_TRUE(currentPane());
    EXPECT_EQ(currentPane()->identifier(), QStringLiteral("GeneralPrefs"));
    // The first show places its pane without animation, so nothing needs to be waited for before
    // the title and position are read.
    EXPECT_FALSE(controller().isAnimating());
    EXPECT_EQ(window().windowTitle(), QStringLiteral("Preferences — General"));
    EXPECT_EQ(controller().toolbarController()->selectedItemIdentifier(), QStringLiteral("GeneralPrefs"));
    const QPoint screenCentre = QGuiApplication::primaryScreen()->availableGeometry().center();
    // The centre of a rectangle is rounded to whole pixels, so a window one pixel off both across
    // and down still passes: 1 + 1 = 2.
    EXPECT_LE((window().geometry().center() - screenCentre).manhattanLength(), 2);

    // Moving away from the first pane before hiding lets the second show tell "keeps the last
    // pane" apart from "starts at General again".
    toolbarItem("MarkdownPrefs")->trigger();
    waitForSwitch();
    window().hide();
    controller().showPrefsWindow();
    EXPECT_EQ(currentPane()->identifier(), QStringLiteral("MarkdownPrefs"));
    EXPECT_EQ(window().windowTitle(), QStringLiteral("Preferences — Markdown"));
    EXPECT_TRUE(window().isVisible());
}

TEST_F(VLPrefsControllerTest, ClickingThePaneShownChangesNothing)
{
    controller().showPrefsWindow();
    // Kept as a pointer so that the later comparison proves the pane is the same object, not a new
    // one of the same kind.
    VLPrefsViewController *general = currentPane();
    const QRect frame = window().geometry();
    toolbarItem("GeneralPrefs")->trigger();
    EXPECT_FALSE(controller().isAnimating());
    EXPECT_EQ(currentPane(), general);
    EXPECT_EQ(window().geometry(), frame);
    // The item has just been triggered, yet it must stay checked because its pane is still the one
    // shown.
    EXPECT_TRUE(toolbarItem("GeneralPrefs")->isChecked());
}

TEST_F(VLPrefsControllerTest, SwitchingFromATallPaneToAShortOneKeepsTheTopLeftCorner)
{
    controller().showPrefsWindow();
    toolbarItem("PublishPrefs")->trigger();
    waitForSwitch();
    VLPrefsViewController *publishing = currentPane();
    // Taken after the wait, since during the animation the frame is still between two sizes.
    const QRect tall = window().geometry();

    toolbarItem("PreviewPrefs")->trigger();
    // Checked before the wait on purpose: the new pane is already current while the window is
    // still resizing.
    EXPECT_EQ(currentPane()->identifier(), QStringLiteral("PreviewPrefs"));
    waitForSwitch();
    const QRect shortFrame = window().geometry();
    EXPECT_EQ(shortFrame.topLeft(), tall.topLeft());
    EXPECT_LT(shortFrame.height(), tall.height());
    // Equal minimum and maximum sizes fix the window at the size of its pane. A switch therefore
    // has to move both limits, or the old ones would hold the window at the tall height.
    EXPECT_EQ(window().minimumSize(), shortFrame.size());
    EXPECT_EQ(window().maximumSize(), shortFrame.size());
    EXPECT_FALSE(publishing->isVisible());
    EXPECT_TRUE(currentPane()->isVisible());
    // A graphics effect left on the pane after the switch would go on altering how it is drawn.
    EXPECT_EQ(currentPane()->graphicsEffect(), nullptr);
    EXPECT_EQ(window().windowTitle(), QStringLiteral("Preferences — Preview"));
    EXPECT_TRUE(toolbarItem("PreviewPrefs")->isChecked());

    // A pane made once is the one shown again.
    toolbarItem("PublishPrefs")->trigger();
    EXPECT_EQ(currentPane(), publishing);
}

TEST_F(VLPrefsControllerTest, APendingEditThatCannotBeCommittedKeepsThePaneAndTheWindow)
{
    controller().showPrefsWindow();
    toolbarItem("PodcastPrefs")->trigger();
    waitForSwitch();
    // The field takes 1400 to 3000. "14" is below that but could still grow into 1400, so the spin
    // box lets it be typed while counting it as unfinished input.
    QSpinBox *field = typeIntoArtworkField(QStringLiteral("14"));
    ASSERT_FALSE(field->hasAcceptableInput());

    // The refused switch must also put the toolbar right: the item just clicked ends unchecked and
    // the item of the pane that stays ends checked.
    toolbarItem("MarkdownPrefs")->trigger();
    EXPECT_EQ(currentPane()->identifier(), QStringLiteral("PodcastPrefs"));
    EXPECT_TRUE(toolbarItem("PodcastPrefs")->isChecked());
    EXPECT_FALSE(toolbarItem("MarkdownPrefs")->isChecked());
    // QWidget::close returns false when the window turns the close event down. Escape must meet
    // the same refusal.
    EXPECT_FALSE(window().close());
    EXPECT_TRUE(window().isVisible());
    QTest::keyClick(&window(), Qt::Key_Escape);
    EXPECT_TRUE(window().isVisible());

    // 1500 lies within the range, so the same Escape now hides the window, and the number typed
    // ends up in the defaults.
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("1500"));
    QTest::keyClick(&window(), Qt::Key_Escape);
    EXPECT_FALSE(window().isVisible());
    EXPECT_EQ(VLUserDefaults::standardUserDefaults().integerForKey("VLPodcastArtworkDimension"), 1500);
}

TEST_F(VLPrefsControllerTest, TheResetAsksFirstAndCancelWritesNothing)
{
    VLUserDefaults &defaults = VLUserDefaults::standardUserDefaults();
    // 4 differs from the 1 that a reset writes, so the stored value tells whether the reset ran.
    defaults.setObject(4, "VLPreviewSize");
    controller().showPrefsWindow();
    toolbarItem("PreviewPrefs")->trigger();
    waitForSwitch();

    // The answer is an index into the button titles: 0 is Reset and 1 is Cancel. The object has to
    // exist before the question is asked.
    VLScriptedAlerts alerts(1);
    currentPane()->revert();
    ASSERT_EQ(alerts.alerts.size(), 1);
    EXPECT_EQ(alerts.alerts[0].messageText,
              QStringLiteral("Are you sure you want to reset these preferences to their original values?"));
    EXPECT_EQ(alerts.alerts[0].informativeText, QStringLiteral("This cannot be undone."));
    EXPECT_EQ(alerts.alerts[0].buttonTitles, QStringList({"Reset", "Cancel"}));
    EXPECT_EQ(defaults.integerForKey("VLPreviewSize"), 4);

    // The same object answers the next question differently, so this time the key is written.
    alerts.answer = 0;
    currentPane()->revert();
    EXPECT_EQ(defaults.integerForKey("VLPreviewSize"), 1);
}

TEST_F(VLPrefsControllerTest, EveryPaneNamesItsHelpAnchorAndTitle)
{
    // Pairs each show method with what its pane must report. The title is the pane's own and can
    // differ from the toolbar label: the update pane is "Software Update" here, but its toolbar
    // item reads "Update".
    const struct
    {
        void (VLPrefsController::*show)();
        const char *title;
        const char *anchor;
    } panes[] = {
        {&VLPrefsController::showGeneralPrefs, "General", "general_prefs"},
        {&VLPrefsController::showEditorPrefs, "Editor", "editor_prefs"},
        {&VLPrefsController::showFontsPrefs, "Fonts & Colors", "fonts_prefs"},
        {&VLPrefsController::showPreviewPrefs, "Preview", "preview_prefs"},
        {&VLPrefsController::showPodcastPrefs, "Podcasts", "podcast_prefs"},
        {&VLPrefsController::showItemTemplatePrefs, "Templates", "template_prefs"},
        {&VLPrefsController::showPublishPrefs, "Publishing", "publish_prefs"},
        {&VLPrefsController::showMarkdownPrefs, "Markdown", "markdown_prefs"},
        {&VLPrefsController::showSoftwareUpdatePrefs, "Software Update", "swupdate_prefs"},
        {&VLPrefsController::showAdvancedPrefs, "Advanced", "advanced_prefs"},
    };
    // No wait is needed between panes, because the current pane and the window title follow the
    // call itself and not the end of the animation.
    for (const auto &pane : panes) {
        (controller().*pane.show)();
        EXPECT_EQ(currentPane()->prefsTitle(), QLatin1String(pane.title));
        EXPECT_EQ(currentPane()->helpAnchor(), QLatin1String(pane.anchor));
        EXPECT_EQ(currentPane()->nibName(), currentPane()->identifier());
        EXPECT_EQ(window().windowTitle(), QStringLiteral("Preferences — ") + QLatin1String(pane.title));
    }
}

TEST_F(VLPrefsControllerTest, TheHelpButtonOpensThePanesAnchor)
{
    // Must be in place before the click, so that the address is recorded. The expected page name
    // is the pane's anchor plus ".html".
    VLOpenedURLRecorder opened;
    controller().showPrefsWindow();
    controller().showMarkdownPrefs();
    child<QPushButton>(QStringLiteral("help"))->click();
    ASSERT_EQ(opened.openedURLs.size(), 1);
    EXPECT_TRUE(opened.openedURLs[0].path().endsWith(QStringLiteral("markdown_prefs.html")))
        << qPrintable(opened.openedURLs[0].toString());
}

TEST_F(VLPrefsControllerTest, TheApplicationMakesOnePreferencesWindowAndTheMenuOpensIt)
{
    VLAppController application(VLLaunchArguments{});
    // The application has no preferences controller until preferences are first asked for; the
    // second request must then return the same one.
    EXPECT_EQ(application.prefsController(), nullptr);
    application.showPreferences();
    VLPrefsController *made = application.prefsController();
    ASSERT_TRUE(made);
    EXPECT_TRUE(made->window()->isVisible());
    // Choosing a pane other than General before hiding shows that the second request keeps both
    // the controller and its pane.
    made->showItemTemplatePrefs();
    made->window()->hide();
    application.showPreferences();
    EXPECT_EQ(application.prefsController(), made);
    EXPECT_EQ(made->currentPane()->identifier(), QStringLiteral("ItemTemplatePrefs"));

    VLMainMenuBar menuBar(nullptr);
    EXPECT_EQ(menuBar.preferencesAction()->text(), QStringLiteral("Preferences…"));
    EXPECT_EQ(menuBar.preferencesAction()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Comma));
}

TEST_F(VLPrefsControllerTest, TemplateModesEditTemplatesOpensTheTemplatesPaneThroughTheApplication)
{
    // Declared outside the inner block so that it outlives the application and can be used once
    // more after the application is gone.
    VLEditTemplateController templateMode;
    {
        VLAppController application(VLLaunchArguments{});
        templateMode.editTemplates();
        VLPrefsController *shown = application.prefsController();
        ASSERT_TRUE(shown);
        EXPECT_TRUE(shown->window()->isVisible());
        EXPECT_EQ(shown->currentPane()->identifier(), QStringLiteral("ItemTemplatePrefs"));
        shown->window()->hide();
    }
    // Without the application the command opens nothing.
    templateMode.editTemplates();
}
