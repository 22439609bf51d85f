/*
 * Builds the toolbar, menus and extension panes of the editor window and keeps them in step with
 * changes announced through the notification center. loadWindowChrome sets everything up and
 * registers the observers last. makePanesForFeed adds the panes the feed needs, and
 * updateStretchyView, which relies on them, chooses the view that takes the spare height. The
 * observer callbacks work on the edited item and the same panes, and allow for a configurable view
 * that does not exist yet.
 */
#include "VLItemEditController.h"

#include "VLConfigurableView.h"
#include "VLExpandableView.h"
#include "VLEditorFieldView.h"
#include "VLItemCategoriesController.h"
#include "VLItemEditPaneFactory.h"
#include "VLiTunesItemEditController.h"
#include "VLItemEditWindow.h"
#include "VLItemEditorModes.h"
#include "VLItemObjectController.h"
#include "VLItemToolbarController.h"

#include "controls/VLControlAction.h"
#include "controls/VLInfoSegmentedControl.h"
#include "editing/ui/VLHTMLTextView.h"
#include "controls/VLToolbar.h"
#include "controls/VLTokenField.h"
#include "model/VLCategory.h"
#include "model/VLFeed.h"
#include "model/VLFeedAttributes.h"
#include "model/VLFeedItem.h"
#include "platform/VLNotificationCenter.h"
#include "platform/VLUndoManager.h"
#include "platform/VLUserDefaults.h"

#include <QMenu>

void VLItemEditController::loadWindowChrome()
{
    // Has to exist first, since the mode control, the toolbar and the HTML menu connected below
    // are all taken from it.
    m_toolbarController = new VLItemToolbarController(this);
    // The editor answers what the window's widgets do not: the modes, and the commands of its panes.
    m_toolbarController->setApplicationController(this);
    VLControlAction::setTarget(m_toolbarController->modeControl(), this);
    m_window->addToolBar(m_toolbarController->toolbar());
    // The menu is brought up to date each time it is about to open.
    connect(m_toolbarController->insertHTMLMenu(), &QMenu::aboutToShow, this,
            &VLItemEditController::insertHTMLMenuNeedsUpdate);
    showSelectedModeInToolbar();
    makeEditorMenus();
    makePanesForFeed();
    // Registered last, so that nothing posted while the window is being built reaches the
    // handlers.
    observeWindowNotifications();
}

// Can be called again whenever the feed's extensions change. It only adds panes: one that is no
// longer used stays, and passing false merely keeps a WordPress pane from being made.
void VLItemEditController::makePanesForFeed(bool includingWordPress)
{
    using Pane = VLItemEditorMenuRules::Pane;
    const std::shared_ptr<VLFeed> itemFeed = feed();
    // Each kind is paired with whether it is needed now. Without a feed the four extension entries
    // are false, while the enclosure pane is made regardless.
    const std::pair<Pane, bool> panes[] = {
        {Pane::Enclosure, true},
        {Pane::ITunes, itemFeed && itemFeed->useiTunesExtension()},
        {Pane::Sparkle, itemFeed && itemFeed->useSparkleExtension()},
        {Pane::DublinCore, itemFeed && itemFeed->useDublinCoreExtension()},
        {Pane::Media, itemFeed && itemFeed->useMediaExtension()},
        {Pane::WordPress, includingWordPress && postingToWordPress()},
    };
    for (const auto &[paneKind, used] : panes) {
        if (used && !pane(paneKind))
            setPane(paneKind, VLItemEditPaneFactory::makePane(paneKind, *this));
    }
}

void VLItemEditController::updateStretchyView()
{
    if (!m_configurableView)
        return;
    // The description area is the fallback. It stays the choice when the feed does not use the
    // podcast extension, the pane is not made yet, or the pane offers no text view.
    QWidget *stretchy = m_descriptionArea;
    const std::shared_ptr<VLFeed> itemFeed = feed();
    if (itemFeed && itemFeed->useiTunesExtension()) {
        if (const QObject *podcastPane = pane(VLItemEditorMenuRules::Pane::ITunes)) {
            if (auto *textView = podcastPane->property("textView").value<QWidget *>())
                stretchy = textView;
            // The description is edited in the podcast pane's text area.
            if (auto *podcastEditor = qobject_cast<const VLiTunesItemEditController *>(podcastPane))
                const_cast<VLiTunesItemEditController *>(podcastEditor)->adoptDescriptionView(m_descriptionView);
        }
    }
    // Set only when it differs, so repeated calls after template changes do not disturb the
    // layout.
    if (stretchy && stretchy != m_configurableView->stretchyView())
        m_configurableView->setStretchyView(stretchy);
}

// These callbacks capture a bare this as well, so the entries in m_windowObservers must not
// outlive the editor.
void VLItemEditController::observeWindowNotifications()
{
    VLNotificationCenter &center = VLNotificationCenter::defaultCenter();
    m_windowObservers.append(center.addObserver(
        VLUserDefaultsDidChangeNotification, nullptr, [this](const VLNotification &notification) {
            // Other preference changes arrive here too and are ignored.
            if (notification.userInfo.value(QStringLiteral("key")).toString() == AlwaysUseLightColorsKey)
                updateEditorAppearance();
        }));
    m_windowObservers.append(center.addObserver(
        VLItemCategoryRemovedNotification, nullptr,
        [this](const VLNotification &notification) { categoryWasRemoved(notification.object); }));
    m_windowObservers.append(center.addObserver(
        VLCategoryNameDidChangeNotification, nullptr,
        [this](const VLNotification &notification) { categoryNameDidChange(notification.object); }));
    m_windowObservers.append(center.addObserver(VLFeedWeblogDidChangeNotification, nullptr,
                                                [this](const VLNotification &notification) {
                                                    // The feed is looked up when the notification
                                                    // arrives, so the comparison is with the feed the
                                                    // item belongs to at that moment.
                                                    if (notification.object == feed().get())
                                                        feedWeblogDidChange();
                                                }));
    m_windowObservers.append(center.addObserver(
        VLConfigurableViewDidCompleteLayoutNotification, nullptr, [this](const VLNotification &notification) {
            // The description is filled in after layout only while its view is empty, so text
            // already there is not replaced.
            if (notification.object == m_configurableView && m_descriptionView &&
                m_descriptionView->toPlainText().isEmpty())
                updateDescriptionText();
        }));
}

// The category is gone from the feed: the edited item lets go of it quietly, and no undo step may bring
// it back into the item.
void VLItemEditController::categoryWasRemoved(const void *category)
{
    // A copy of the list, so removing from the item does not disturb the loop. Its positions match
    // the item's until the removal, after which the loop ends.
    const QList<std::shared_ptr<VLCategory>> categories = m_item->categories();
    for (qsizetype index = 0; index < categories.size(); ++index) {
        if (categories.at(index).get() == category) {
            VLUndoRegistrationPause pause(m_undoManager.get());
            m_item->removeObjectFromCategoriesAtIndex(index);
            break;
        }
    }
    // Runs even if the item no longer has the category, because an undo step from an earlier
    // removal could bring it back. All undo steps aimed at the item go, not just those about
    // categories.
    m_undoManager->removeAllActionsWithTarget(m_item.get());
    updateCategoriesField();
}

void VLItemEditController::categoryNameDidChange(const void *category)
{
    for (const std::shared_ptr<VLCategory> &itemCategory : m_item->categories()) {
        // Categories are matched by object, not by name, so the new name plays no part in the
        // search.
        if (itemCategory.get() == category) {
            updateCategoriesField();
            return;
        }
    }
}

void VLItemEditController::feedWeblogDidChange()
{
    using Pane = VLItemEditorMenuRules::Pane;
    // The pane is made once, when the feed first posts to WordPress. Later weblog changes find it
    // in place and do nothing here.
    if (!postingToWordPress() || pane(Pane::WordPress))
        return;
    setPane(Pane::WordPress, VLItemEditPaneFactory::makePane(Pane::WordPress, *this));
    // In other modes the new pane is kept without rebuilding views that are not showing.
    if (m_selectedView == EditMode && m_configurableView)
        m_configurableView->reloadViews();
}

