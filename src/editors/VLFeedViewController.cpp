/*
 * Assembles the six feed panes into the shared outline and stack and adds the handling of their
 * errors. When the selected feed reports a validation check, the pane rows are redrawn in place. A
 * click on a warning button travels from the delegate's signal to showErrors, which opens a popup
 * with the one error or a summary. The validation observer follows the selected feed, so this view
 * keeps at most one at a time.
 */
#include "VLFeedViewController.h"

#include "VLDublinCoreInfoViewController.h"
#include "VLFeedInfoCellDelegate.h"
#include "VLFeedInfoErrorSummary.h"
#include "VLFeedInfoOutlineModel.h"
#include "VLFlattrInfoViewController.h"
#include "VLMediaInfoViewController.h"
#include "VLSparkleInfoViewController.h"
#include "VLStandardInfoViewController.h"
#include "VLiTunesInfoViewController.h"
#include "controls/VLErrorMessagePopupPanel.h"
#include "model/VLFeed.h"

#include <QTreeView>

VLFeedViewController::VLFeedViewController(QWidget *parent) : VLFeedInfoPanesView(parent)
{
    outlineModel()->setShowsErrorButtons(true);
    m_standardInfoController = new VLStandardInfoViewController;
    m_iTunesInfoController = new VLiTunesInfoViewController;
    m_sparkleInfoController = new VLSparkleInfoViewController;
    m_dublinCoreInfoController = new VLDublinCoreInfoViewController;
    m_mediaInfoController = new VLMediaInfoViewController;
    m_flattrInfoController = new VLFlattrInfoViewController;
    setPanes({m_standardInfoController, m_iTunesInfoController, m_sparkleInfoController,
              m_dublinCoreInfoController, m_mediaInfoController, m_flattrInfoController});
    // The cast relies on the base constructor having installed this delegate type on the outline;
    // a different delegate there would make it invalid.
    auto *delegate = static_cast<VLFeedInfoCellDelegate *>(viewsOutline()->itemDelegate());
    connect(delegate, &VLFeedInfoCellDelegate::errorButtonClicked, this,
            [this](const QModelIndex &index, const QRect &buttonRect) {
                showErrors(outlineModel()->paneForIndex(index), buttonRect);
            });
}

VLFeedViewController::~VLFeedViewController()
{
    // The observer's lambda captures this, so it must not outlive the view.
    VLNotificationCenter::defaultCenter().removeObserver(m_validationObserver);
}

void VLFeedViewController::setSelectedFeed(const std::shared_ptr<VLFeed> &feed)
{
    auto &center = VLNotificationCenter::defaultCenter();
    // The previous feed's observer goes before a new one is registered; for a null feed the token
    // stays 0.
    center.removeObserver(m_validationObserver);
    m_validationObserver = 0;
    storeSelectedFeed(feed);
    if (feed) {
        m_validationObserver =
            center.addObserver(VLFeedDidCheckValidationNotification, feed.get(),
                               [this](const VLNotification &) { feedDidCheckValidation(); });
    }
    reloadOutline();
}

void VLFeedViewController::feedDidCheckValidation()
{
    // Only the buttons change: no reload, so the outline keeps its selection and expansion.
    outlineModel()->errorsDidChange();
}

void VLFeedViewController::showErrors(VLFeedInfoViewController *pane, const QRect &buttonRect)
{
    if (!pane)
        return;
    const VLError error = VLFeedInfoErrorSummary::errorToShow(pane->subviewErrors());
    // A pane without errors has nothing to explain, so no empty callout opens.
    if (error.isNull())
        return;
    // The rectangle comes from the delegate in viewport coordinates, so the viewport is passed
    // along with it.
    VLErrorMessagePopupPanel::sharedPanel().showPanelToPopupFromRect(buttonRect, viewsOutline()->viewport(),
                                                                     error);
}

bool VLFeedViewController::saveFeed()
{
    const auto feed = selectedFeed();
    // False without a feed. This method does not call commitEditing, so a caller that wants a
    // pane's pending edits saved commits them first.
    return feed && feed->save();
}
