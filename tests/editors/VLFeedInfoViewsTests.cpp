/*
 * Drives the feed view and the settings view and checks that outline, current pane, visible
 * sections, search and error marks stay in step. Selecting a row brings its pane forward, and a
 * section row also restricts the pane to that section; a search narrows the panes and takes rows
 * out of the outline. Outlines and sections are turned into text or title lists, so one comparison
 * covers names, order and number. The open or closed state of sections outlives a view, so SetUp
 * clears stored states before a test makes one.
 */
#include "VLFeedInfoTestFixture.h"

#include "controls/VLDisclosureItemView.h"
#include "controls/VLDisclosureView.h"
#include "controls/VLErrorMessagePopupPanel.h"
#include "editors/VLEditorSettingsInfoViewController.h"
#include "editors/VLFeedInfoCellDelegate.h"
#include "editors/VLFeedInfoOutlineModel.h"
#include "editors/VLFeedViewController.h"
#include "editors/VLGeneralSettingsInfoViewController.h"
#include "editors/VLPingSettingsInfoViewController.h"
#include "editors/VLSettingsViewController.h"
#include "editors/VLSharingSettingsInfoViewController.h"
#include "editors/VLSparkleSettingsInfoViewController.h"
#include "editors/VLStandardInfoViewController.h"
#include "model/VLFeed.h"

#include <QAbstractItemModelTester>
#include <QStackedWidget>
#include <QTest>
#include <QTreeView>

namespace {

// The outline as text: each pane row with its section rows in brackets, "+" for a pane with an arrow.
QString outlineText(const VLFeedInfoOutlineModel &model)
{
    // A pane General with an arrow and the rows Feed and Items becomes "General+[Feed,Items]".
    // With an arrow but no rows it is "General+", with neither just its title.
    QStringList rows;
    for (int row = 0; row < model.rowCount(); ++row) {
        const QModelIndex pane = model.index(row, 0);
        QString text = pane.data().toString();
        // The arrow and the rows are asked for separately because they can differ: after a search
        // a pane may keep its arrow while its section rows are gone.
        if (model.hasChildren(pane))
            text += u'+';
        QStringList sections;
        for (int child = 0; child < model.rowCount(pane); ++child)
            sections.append(model.index(child, 0, pane).data().toString());
        if (!sections.isEmpty())
            text += QStringLiteral("[%1]").arg(sections.join(u','));
        rows.append(text);
    }
    return rows.join(u' ');
}

// Titles are compared in place of pointers, so a failure prints readable names.
QStringList sectionTitles(const QList<VLDisclosureItemView *> &sections)
{
    QStringList titles;
    for (const VLDisclosureItemView *section : sections)
        titles.append(section->title());
    return titles;
}

} // namespace

class VLFeedInfoViewsTest : public VLFeedInfoTestFixture
{
protected:
    void SetUp() override
    {
        VLFeedInfoTestFixture::SetUp();
        // A section left closed by an earlier test would otherwise start closed in the next one.
        // The keys are a common prefix plus a name, and they have to go before a view is made.
        for (const char *name : {"standardFeed", "iTunesFeed", "generalSettings", "pingSettings"})
            VLUserDefaults::standardUserDefaults().removeObjectForKey(QStringLiteral("VLDisclosureView ") +
                                                                      QString::fromLatin1(name));
    }

    std::unique_ptr<VLFeedViewController> makeFeedView()
    {
        auto view = std::make_unique<VLFeedViewController>();
        // Kept as a member because it must go on watching after this method returns. It is
        // attached before the feed is selected, so the changes made by that selection are checked
        // too. In fatal mode the first inconsistency ends the whole run.
        m_feedTester = std::make_unique<QAbstractItemModelTester>(
            view->outlineModel(), QAbstractItemModelTester::FailureReportingMode::Fatal);
        view->resize(900, 600);
        view->show();
        view->setSelectedFeed(m_podcast);
        return view;
    }

    std::unique_ptr<QAbstractItemModelTester> m_feedTester;
};

// Both outlines are spelled out in full, so a pane or section that is added, renamed or moved has
// to be changed here as well.
TEST_F(VLFeedInfoViewsTest, OutlinesListPanesAndTheirSections)
{
    const auto feedView = makeFeedView();
    EXPECT_EQ(outlineText(*feedView->outlineModel()),
              QStringLiteral("Standard RSS+[Overview,Image,Categories,Skip Days & Hours,Cloud,Stylesheets] "
                             "Apple Podcasts+[Store Listing,Store Categories,Podcast Owner,Store Options] "
                             "Sparkle Appcasting Dublin Core Media RSS Flattr"));
    EXPECT_EQ(feedView->currentController(), feedView->infoControllers().first());
    EXPECT_EQ(feedView->viewsOutline()->currentIndex().row(), 0);
    const QModelIndex paneRow = feedView->outlineModel()->index(0, 0);
    EXPECT_EQ(paneRow.data(Qt::SizeHintRole).toSize().height(), 36);
    EXPECT_EQ(feedView->outlineModel()->index(0, 0, paneRow).data(Qt::SizeHintRole).toSize().height(), 19);
    // The feed view keeps its icons out of the accessibility tree.
    EXPECT_FALSE(paneRow.data(Qt::DecorationRole).isValid());
    // The icon is offered under a role of its own, so code that paints a row has to ask for
    // IconRole.
    EXPECT_FALSE(paneRow.data(VLFeedInfoOutlineModel::IconRole).value<QIcon>().isNull());

    VLSettingsViewController settingsView;
    // Declared after the view, so it is destroyed before the model it watches.
    QAbstractItemModelTester settingsTester(settingsView.outlineModel(),
                                            QAbstractItemModelTester::FailureReportingMode::Fatal);
    settingsView.setSelectedFeed(m_podcast);
    EXPECT_EQ(outlineText(*settingsView.outlineModel()),
              QStringLiteral(
                  "General+[Feed,Items,Enclosures] Editor+[Editing,Warnings] "
                  "Publishing+[Options,Feed,Images,Enclosures,Advanced] Sparkle Appcasting Pings Sharing"));
    settingsView.showSharingSettings();
    EXPECT_EQ(settingsView.currentController(), settingsView.sharingSettingsController());
    settingsView.showSparkleSettings();
    EXPECT_EQ(settingsView.currentController(), settingsView.sparkleSettingsController());
    EXPECT_EQ(settingsView.detailBox()->currentWidget(), settingsView.sparkleSettingsController());
}

// A section row leaves that section alone in its pane; the pane's own row lifts the restriction,
// and the Standard pane goes back from one section to six.
TEST_F(VLFeedInfoViewsTest, SelectingSectionsRestrictsTheirPane)
{
    const auto view = makeFeedView();
    VLFeedInfoOutlineModel *model = view->outlineModel();
    auto *standard = view->standardInfoController();
    const QModelIndex standardRow = model->indexForPane(standard);
    // Row 1 below the pane is Image, the second of its sections.
    view->viewsOutline()->setCurrentIndex(model->index(1, 0, standardRow));
    EXPECT_EQ(sectionTitles(standard->visibleItemViews()), QStringList{QStringLiteral("Image")});
    // The controller's answer and the content of the disclosure view are checked separately, since
    // one could change without the other.
    EXPECT_EQ(sectionTitles(standard->disclosureView()->itemViews()), QStringList{QStringLiteral("Image")});

    // Another pane's section: that pane becomes current; the first keeps its restriction until selected.
    const QModelIndex podcastRow = model->indexForPane(view->iTunesInfoController());
    // Row 2 here is Podcast Owner. Only this pane is restricted by the selection.
    view->viewsOutline()->setCurrentIndex(model->index(2, 0, podcastRow));
    EXPECT_EQ(view->currentController(), view->iTunesInfoController());
    EXPECT_EQ(standard->filteredItems().size(), 1);

    view->viewsOutline()->setCurrentIndex(model->indexForPane(standard));
    EXPECT_EQ(standard->visibleItemViews().size(), 6);
    EXPECT_EQ(view->detailBox()->currentWidget(), standard);
}

// Each search starts from all sections and not from the last result: "cafe" finds Overview
// although "skip" had just hidden it.
TEST_F(VLFeedInfoViewsTest, SearchFiltersEveryPane)
{
    const auto view = makeFeedView();
    VLFeedInfoOutlineModel *model = view->outlineModel();

    // One Standard section left: the arrow stays, the rows go.
    view->search(QStringLiteral("skip"));
    // The space right after each plus sign shows that no list of section rows follows.
    EXPECT_TRUE(outlineText(*model).startsWith(QStringLiteral("Standard RSS+ Apple Podcasts+ ")));
    EXPECT_EQ(sectionTitles(view->standardInfoController()->visibleItemViews()),
              QStringList{QStringLiteral("Skip Days & Hours")});

    // Accents and case do not matter: the feed's title and description are field texts.
    view->search(QStringLiteral("cafe"));
    EXPECT_EQ(sectionTitles(view->standardInfoController()->visibleItemViews()),
              QStringList{QStringLiteral("Overview")});
    view->search(QStringLiteral("ÉTÉ"));
    EXPECT_EQ(sectionTitles(view->standardInfoController()->visibleItemViews()),
              QStringList{QStringLiteral("Overview")});

    // A word nobody holds: no rows anywhere and the stack's placeholder.
    view->search(QStringLiteral("zyzzyva"));
    // Both arrows remain although no section matches, so an arrow does not promise that there are
    // rows below it.
    EXPECT_EQ(outlineText(*model),
              QStringLiteral("Standard RSS+ Apple Podcasts+ Sparkle Appcasting Dublin Core "
                             "Media RSS Flattr"));
    EXPECT_TRUE(view->standardInfoController()->disclosureView()->itemViews().isEmpty());

    view->search(QString());
    EXPECT_EQ(view->standardInfoController()->disclosureView()->itemViews().size(), 6);
    // Row 1 is Apple Podcasts, which has its four sections back.
    EXPECT_EQ(model->rowCount(model->index(1, 0)), 4);

    // A pane restricted to one section that searches another's word shows nothing.
    auto *standard = view->standardInfoController();
    // Item 1 is Image. The Cloud section would match the search but lies outside the restriction,
    // so nothing passes both.
    standard->restrictToItems({standard->itemViews().at(1)});
    standard->search(QStringLiteral("cloud"));
    EXPECT_TRUE(standard->disclosureView()->itemViews().isEmpty());
}

// The search reads the texts the pane holds, so a new title is found only once the pane has taken
// it over and the search is run again.
TEST_F(VLFeedInfoViewsTest, SearchTermsFollowTheFields)
{
    const auto view = makeFeedView();
    auto *standard = view->standardInfoController();
    view->search(QStringLiteral("renamed"));
    EXPECT_TRUE(standard->visibleItemViews().isEmpty());
    // A change the pane shows (here through undo's refresh of the fields) is found by the next search.
    m_podcast->setTitle(QStringLiteral("Renamed Show"));
    // Closes the undo group of the new title, so that undo() takes back just this change.
    endEvent();
    // Undo and redo together leave the title at "Renamed Show"; they are here for the refresh of
    // the fields that they cause.
    undoManager().undo();
    undoManager().redo();
    // The same word as before, so the empty result of the first search must not simply be kept.
    view->search(QStringLiteral("renamed"));
    EXPECT_EQ(sectionTitles(standard->visibleItemViews()), QStringList{QStringLiteral("Overview")});
}

// Error marks have to come and go through dataChanged. A model reset would lose the selection and
// the collapsed pane, so the test sets up both beforehand and finds them unchanged after
// validation.
TEST_F(VLFeedInfoViewsTest, ValidationTogglesErrorButtonsInPlace)
{
    const auto view = makeFeedView();
    VLFeedInfoOutlineModel *model = view->outlineModel();
    // A plain model index is good only as long as the model is not rebuilt. The test reads it up
    // to the end, which works because no reset occurs.
    const QModelIndex standardRow = model->indexForPane(view->standardInfoController());
    view->viewsOutline()->collapse(model->indexForPane(view->iTunesInfoController()));
    view->viewsOutline()->setCurrentIndex(model->index(1, 0, standardRow));
    int resets = 0;
    int changes = 0;
    // Counts full rebuilds, which must stay at zero, apart from updates of single rows, of which
    // there has to be at least one.
    QObject::connect(model, &QAbstractItemModel::modelReset, [&resets] { ++resets; });
    QObject::connect(model, &QAbstractItemModel::dataChanged, [&changes] { ++changes; });

    m_podcast->setTitle(QString());
    m_podcast->validate();
    EXPECT_TRUE(standardRow.data(VLFeedInfoOutlineModel::HasErrorsRole).toBool());
    EXPECT_EQ(resets, 0);
    EXPECT_GE(changes, 1);
    EXPECT_EQ(view->viewsOutline()->currentIndex(), model->index(1, 0, standardRow));
    EXPECT_FALSE(view->viewsOutline()->isExpanded(model->indexForPane(view->iTunesInfoController())));

    // The button explains the one error of the pane.
    const QRect rowRect = view->viewsOutline()->visualRect(standardRow);
    // Takes the button's place from the delegate, so the click still lands on it if the layout
    // changes. visualRect gives viewport coordinates, and so the click goes to the viewport.
    const QRect buttonRect = VLFeedInfoCellDelegate::errorButtonRect(rowRect);
    QTest::mouseClick(view->viewsOutline()->viewport(), Qt::LeftButton, {}, buttonRect.center());
    const VLError shown = VLErrorMessagePopupPanel::sharedPanel().error();
    // The expected text comes from the feed's own title error, so the wording of the message can
    // change without breaking the test.
    EXPECT_EQ(shown.localizedDescription(),
              VLValidation::errorForKey(m_podcast->channelErrors(), QStringLiteral("title"))
                  .localizedDescription());

    // Giving the title back and validating must remove the mark in place too, still without a
    // reset.
    m_podcast->setTitle(QStringLiteral("Back"));
    m_podcast->validate();
    EXPECT_FALSE(standardRow.data(VLFeedInfoOutlineModel::HasErrorsRole).toBool());
    EXPECT_EQ(resets, 0);
}

TEST_F(VLFeedInfoViewsTest, PaneWithoutErrorsOpensNoCallout)
{
    const auto view = makeFeedView();
    // The panel is shared and may hold an error from an earlier test. It is emptied first, so that
    // a leftover is not mistaken for an error set by showErrors.
    VLErrorMessagePopupPanel::sharedPanel().setError({});
    view->showErrors(view->standardInfoController(), QRect(0, 0, 16, 16));
    EXPECT_TRUE(VLErrorMessagePopupPanel::sharedPanel().error().isNull());
}

// Closes one section in each of two panes, lets the view go and expects a new view to open with
// the same two closed.
TEST_F(VLFeedInfoViewsTest, GeneralAndEditorKeepTheirSharedStates)
{
    {
        // This view lives only in the inner block, so the second one can know the states only from
        // what was stored.
        VLSettingsViewController settingsView;
        settingsView.resize(900, 600);
        settingsView.show();
        // Index 1 is Items in General and Warnings in Editor, the second section of each.
        VLDisclosureItemView *items = settingsView.generalSettingsController()->itemViews().at(1);
        VLDisclosureItemView *warnings = settingsView.editorSettingsController()->itemViews().at(1);
        items->toggleDetailView();
        // The toggle is animated, so the test waits up to two seconds for it to end before going
        // on.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return !settingsView.generalSettingsController()->disclosureView()->isAnimating(); },
            2000));
        warnings->toggleDetailView();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return !settingsView.editorSettingsController()->disclosureView()->isAnimating(); }, 2000));
    }
    // After a restart both panes find their sections as they were left.
    VLSettingsViewController settingsView;
    EXPECT_FALSE(settingsView.generalSettingsController()->itemViews().at(1)->detailVisible());
    // The section nobody touched is still open, which shows that states are kept for each section
    // and not for the pane as a whole.
    EXPECT_TRUE(settingsView.generalSettingsController()->itemViews().at(0)->detailVisible());
    EXPECT_FALSE(settingsView.editorSettingsController()->itemViews().at(1)->detailVisible());
}
