/*
 * Shows the selected feed's items in a portrait, landscape or seasons layout, with one preview
 * container and enclosure strip shared by all three. setSelectedFeed() hands the feed to the
 * layouts made so far, then updateLayoutForFeed() chooses one and placeLayout() swaps it in.
 * Layouts are made on demand: prepareViewController() gives a new one the current errors-only,
 * search and drafts state, and later changes are pushed to those that exist. Commands and the
 * strip work on m_shownViewController, which is null until the first layout is placed.
 */
#include "VLLibraryItemsController.h"

#include "VLItemsArrayController.h"
#include "VLLandscapeViewController.h"
#include "VLLibrarySidebarNotifications.h"
#include "VLPortraitViewController.h"
#include "VLSeasonsViewController.h"
#include "VLSidebarController.h"

#include "controls/VLControlAction.h"
#include "editing/ui/VLPreviewContainerView.h"
#include "editing/ui/VLPreviewView.h"
#include "feedxml/VLFeedXMLFileManager.h"
#include "feedxml/VLiTunesChannelAttributes.h"
#include "model/VLFeed.h"
#include "model/VLFeedAttributes.h"
#include "model/VLFeedItem.h"
#include "model/VLFeedItemAttributes.h"
#include "model/VLItemEnclosure.h"
#include "platform/VLUserDefaults.h"
#include "publishing/VLEnclosureUpload.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

// Stores 0 for landscape and 1 for portrait. A missing value is read as portrait by
// updateLayoutForFeed().
const QString VLLibraryItemsController::PreviewOrientationKey = QStringLiteral("PreviewOrientation");

namespace {

// Posted after a switch to a list layout, once the preference is stored. Changing to the seasons
// layout does not post it.
const QString VLPreviewOrientationDidChangeNotification = QStringLiteral("VLPreviewOrientationDidChangeNotification");

} // namespace

VLLibraryItemsController::VLLibraryItemsController(VLSidebarController *sidebarController, QWidget *parent)
    : QWidget(parent), m_sidebarController(sidebarController)
{
    m_itemsViewContainer = new QWidget(this);
    auto *containerLayout = new QVBoxLayout(m_itemsViewContainer);
    containerLayout->setContentsMargins(0, 0, 0, 0);
    m_previewContainerView = new VLPreviewContainerView(makeEnclosureStrip(), this);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_itemsViewContainer, 1);
    layout->addWidget(makeFunctionBar());

    // The strip shows only for a single item with an enclosure.
    m_previewContainerView->hideEnclosureViewWithAnimation(false);
    // Has to follow makeFunctionBar(), which creates m_statusField.
    connect(m_previewContainerView->previewView(), &VLPreviewView::statusMessageChanged, m_statusField,
            &QLabel::setText);
    observeNotifications();

    // The signal tells only of later changes, so the present selection is taken by hand. This
    // already places a layout, so the container, the strip and the preview must exist by now.
    setSelectedFeed(sidebarController->selectedFeed());
    connect(sidebarController, &VLSidebarController::selectedFeedDidChange, this,
            &VLLibraryItemsController::setSelectedFeed);
}

VLLibraryItemsController::~VLLibraryItemsController()
{
    VLNotificationCenter &center = VLNotificationCenter::defaultCenter();
    for (VLNotificationCenter::Token token : std::as_const(m_observers))
        center.removeObserver(token);
    // The two observers tied to the feed are not in m_observers. With null as the new feed,
    // observeFeed() removes them and adds none, so no callback is left holding a pointer to this
    // object.
    observeFeed(m_selectedFeed, nullptr);
}

QWidget *VLLibraryItemsController::makeEnclosureStrip()
{
    auto *strip = new QWidget;
    m_previewArtworkView = new QLabel(strip);
    m_previewArtworkView->setFixedSize(32, 32);
    m_enclosureNameField = new QLabel(strip);
    // The name comes from feed data. By default QLabel guesses the format, and a name that looks
    // like markup would be rendered as such.
    m_enclosureNameField->setTextFormat(Qt::PlainText);
    QPalette palette = m_enclosureNameField->palette();
    palette.setColor(QPalette::WindowText, QColor(52, 96, 189));
    m_enclosureNameField->setPalette(palette);
    auto *layout = new QHBoxLayout(strip);
    layout->setContentsMargins(6, 4, 6, 4);
    layout->addWidget(m_previewArtworkView);
    layout->addWidget(m_enclosureNameField, 1);
    return strip;
}

QWidget *VLLibraryItemsController::makeFunctionBar()
{
    auto *bar = new QWidget(this);
    auto *sidebarButton = new QToolButton(bar);
    // sidebarButton() finds the button by this name, so the two strings must stay the same.
    sidebarButton->setObjectName(QStringLiteral("sidebarButton"));
    sidebarButton->setText(tr("Show Sidebar"));
    sidebarButton->setToolTip(tr("Show Sidebar"));
    // Shown only while the sidebar is collapsed, which the window starts without.
    sidebarButton->hide();
    // The action is sent by name to whatever window holds this view at the click, so this class
    // need not know the window's type.
    connect(sidebarButton, &QToolButton::clicked, this,
            [this, sidebarButton] { VLControlAction::sendAction("toggleSidebar", window(), nullptr, sidebarButton); });
    m_statusField = new QLabel(bar);
    m_statusField->setTextFormat(Qt::PlainText);
    auto *layout = new QHBoxLayout(bar);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->addWidget(sidebarButton);
    layout->addWidget(m_statusField, 1);
    return bar;
}

QAbstractButton *VLLibraryItemsController::sidebarButton() const
{
    return findChild<QToolButton *>(QStringLiteral("sidebarButton"));
}

void VLLibraryItemsController::observeNotifications()
{
    VLNotificationCenter &center = VLNotificationCenter::defaultCenter();
    // These observers are not limited to one feed. updateLayoutForFeed() looks only at the
    // selected feed and changes nothing if the right layout is already up, so a notice about
    // another feed has no visible effect.
    const auto layoutAgain = [this](const VLNotification &) { updateLayoutForFeed(); };
    m_observers.append(center.addObserver(VLFeedDidSaveNotification, nullptr, layoutAgain));
    m_observers.append(center.addObserver(VLFeedDidReloadNotification, nullptr, layoutAgain));
    // Makes a callback with the wanted visibility fixed in it: true for a collapse, false for both
    // expand notifications.
    const auto showButton = [this](bool show) {
        return [this, show](const VLNotification &) {
            if (QAbstractButton *button = sidebarButton())
                button->setVisible(show);
        };
    };
    m_observers.append(center.addObserver(VLLibrarySidebarDidCollapseNotification, nullptr, showButton(true)));
    m_observers.append(center.addObserver(VLLibrarySidebarWillExpandNotification, nullptr, showButton(false)));
    m_observers.append(center.addObserver(VLLibrarySidebarDidExpandNotification, nullptr, showButton(false)));
}

// Moves the two feed observers from one feed to the other; either feed may be null. A token of 0
// means no observer, and the exchange resets it as the observer is removed, so none is removed
// twice.
void VLLibraryItemsController::observeFeed(const std::shared_ptr<VLFeed> &previous,
                                           const std::shared_ptr<VLFeed> &feed)
{
    // Removal is a call on the feed itself, so previous must be the feed the observer was added
    // to. The podcast type observer below is held by the notification center and needs no feed to
    // be removed.
    if (previous && m_validationObserver)
        previous->removeValidationObserver(std::exchange(m_validationObserver, 0));
    if (m_podcastTypeObserver)
        VLNotificationCenter::defaultCenter().removeObserver(std::exchange(m_podcastTypeObserver, 0));
    if (!feed)
        return;
    m_validationObserver = feed->addValidationObserver([this](const QString &key) {
        // Errors only turns itself off once the last item error is gone.
        if (key == u"itemsHaveValidationErrors" && m_showErrorsOnly && m_selectedFeed &&
            !m_selectedFeed->itemsHaveValidationErrors())
            setShowErrorsOnly(false);
    });
    // Listens to this feed's own channel attributes only, so another feed's change of podcast type
    // does not arrive here.
    if (feed->iTunesAttributes()) {
        m_podcastTypeObserver = VLNotificationCenter::defaultCenter().addObserver(
            VLiTunesChannelAttributesPodcastTypeDidChangeNotification, feed->iTunesAttributes().get(),
            [this](const VLNotification &) { updateLayoutForFeed(); });
    }
}

void VLLibraryItemsController::setSelectedFeed(const std::shared_ptr<VLFeed> &feed)
{
    const bool differs = feed != m_selectedFeed;
    // Kept because m_selectedFeed is overwritten at once, while observeFeed() still needs the old
    // feed to remove its observer.
    const std::shared_ptr<VLFeed> previous = m_selectedFeed;
    m_selectedFeed = feed;
    // The layouts get the feed before one is chosen, because showListLayout() may select the first
    // item of the list it is about to show.
    for (VLItemsViewController *controller : createdViewControllers())
        controller->setSelectedFeed(feed);
    // Runs even for an unchanged feed: the constructor may pass null, which equals the initial
    // value, and a layout must be placed all the same.
    updateLayoutForFeed();
    if (differs) {
        observeFeed(previous, feed);
        if (VLItemsArrayController *controller = itemsArrayController())
            controller->refreshView();
    }
}

// Only a feed with the iTunes extension on and the serial podcast type gets the seasons layout. It
// takes precedence over the stored orientation without changing it.
bool VLLibraryItemsController::shouldShowSeasonsView() const
{
    return m_selectedFeed && m_selectedFeed->useiTunesExtension() && m_selectedFeed->iTunesAttributes() &&
           m_selectedFeed->iTunesAttributes()->podcastType() == VLiTunesChannelAttributes::SerialPodcastType;
}

void VLLibraryItemsController::setShowDrafts(bool showDrafts)
{
    if (showDrafts == m_showDrafts)
        return;
    // Set before the loop, since prepareViewController() reads it for a layout that the loop
    // creates.
    m_showDrafts = showDrafts;
    // These accessors create what is missing, so the first real change of the flag builds all
    // three layouts, unlike the loops over createdViewControllers().
    for (VLItemsViewController *controller : {static_cast<VLItemsViewController *>(landscapeViewController()),
                                              static_cast<VLItemsViewController *>(portraitViewController()),
                                              static_cast<VLItemsViewController *>(seasonsViewController())}) {
        if (showDrafts)
            controller->bindArrayControllerToDrafts();
        else
            controller->bindArrayControllerToFeedItems();
    }
}

void VLLibraryItemsController::setShowErrorsOnly(bool showErrorsOnly)
{
    // Without this return, a control that both follows showErrorsOnlyChanged and sets the value
    // would go round in circles.
    if (showErrorsOnly == m_showErrorsOnly)
        return;
    m_showErrorsOnly = showErrorsOnly;
    // Layouts not made yet get the value in prepareViewController().
    for (VLItemsViewController *controller : createdViewControllers())
        controller->itemsArrayController()->setShowErrorsOnly(showErrorsOnly);
    emit showErrorsOnlyChanged(showErrorsOnly);
}

void VLLibraryItemsController::toggleShowErrorsOnly()
{
    setShowErrorsOnly(!m_showErrorsOnly);
}

// --- Layouts

VLItemsArrayController *VLLibraryItemsController::itemsArrayController() const
{
    return m_shownViewController ? m_shownViewController->itemsArrayController() : nullptr;
}

// Brings a new layout to the current state and leaves it hidden until placeLayout() shows it. The
// state goes in before the feed, and the selection signal is connected last, so selections made
// during this setup do not reach selectionDidChange().
VLItemsViewController *VLLibraryItemsController::prepareViewController(VLItemsViewController *controller)
{
    controller->hide();
    VLItemsArrayController *arrayController = controller->itemsArrayController();
    arrayController->setShowErrorsOnly(m_showErrorsOnly);
    if (m_searchField)
        arrayController->setSearchString(m_searchField->text());
    if (m_showDrafts)
        arrayController->bindArrayControllerToDrafts();
    controller->setSelectedFeed(m_selectedFeed);
    connect(arrayController, &VLItemsArrayController::selectionDidChange, this,
            &VLLibraryItemsController::selectionDidChange);
    return controller;
}

VLPortraitViewController *VLLibraryItemsController::portraitViewController()
{
    if (!m_portraitViewController) {
        m_portraitViewController = new VLPortraitViewController(this, m_itemsViewContainer);
        prepareViewController(m_portraitViewController);
    }
    return m_portraitViewController;
}

VLLandscapeViewController *VLLibraryItemsController::landscapeViewController()
{
    if (!m_landscapeViewController) {
        m_landscapeViewController = new VLLandscapeViewController(this, m_itemsViewContainer);
        prepareViewController(m_landscapeViewController);
    }
    return m_landscapeViewController;
}

VLSeasonsViewController *VLLibraryItemsController::seasonsViewController()
{
    if (!m_seasonsViewController) {
        m_seasonsViewController = new VLSeasonsViewController(this, m_itemsViewContainer);
        prepareViewController(m_seasonsViewController);
    }
    return m_seasonsViewController;
}

// Lists only the layouts that exist and creates none, so it is empty until the first one is
// needed.
QList<VLItemsViewController *> VLLibraryItemsController::createdViewControllers() const
{
    QList<VLItemsViewController *> controllers;
    for (VLItemsViewController *controller : {static_cast<VLItemsViewController *>(m_landscapeViewController),
                                              static_cast<VLItemsViewController *>(m_portraitViewController),
                                              static_cast<VLItemsViewController *>(m_seasonsViewController)}) {
        if (controller)
            controllers.append(controller);
    }
    return controllers;
}

void VLLibraryItemsController::updateLayoutForFeed()
{
    if (shouldShowSeasonsView()) {
        showSeasonsView();
        return;
    }
    // No stored value or any number but 0 gives portrait, and 0 gives landscape. The validity test
    // matters because an invalid QVariant also converts to 0 and would otherwise mean landscape.
    const QVariant orientation = VLUserDefaults::standardUserDefaults().objectForKey(PreviewOrientationKey);
    if (!orientation.isValid() || orientation.toLongLong() != 0)
        showPortraitPreview();
    else
        showLandscapePreview();
}

void VLLibraryItemsController::showPortraitPreview()
{
    // The other layout is passed as the plain member, which may be null, so that it is not created
    // merely to be asked for its selection.
    showListLayout(portraitViewController(), m_landscapeViewController, true);
}

void VLLibraryItemsController::showLandscapePreview()
{
    showListLayout(landscapeViewController(), m_portraitViewController, false);
}

void VLLibraryItemsController::showListLayout(VLItemsViewController *shown, VLItemsViewController *other,
                                              bool portrait)
{
    // Also keeps the user's selection when a save or reload notification asks for the layout that
    // is already shown.
    if (m_shownViewController == shown)
        return;
    // The landscape list's selection decides, whichever way the switch goes.
    VLItemsArrayController *controller = shown->itemsArrayController();
    const bool landscapeHasSelection =
        m_landscapeViewController && !m_landscapeViewController->itemsArrayController()->selectedObjects().isEmpty();
    // With two items selected in landscape, a switch to portrait selects the same two. If the
    // landscape list has no selection, or the other layout was never made, the first arranged item
    // is selected, or nothing in an empty list.
    if (landscapeHasSelection && other)
        controller->setSelectedObjects(other->itemsArrayController()->selectedObjects());
    else if (const std::shared_ptr<VLFeedItem> first = controller->firstArrangedItem())
        controller->setSelectedObjects({first});
    else
        controller->setSelectedObjects({});
    // Follows the selection, because placeLayout() fills the enclosure strip from it.
    placeLayout(shown);
    // An automatic choice is stored as well: with no value yet, portrait is shown and 1 is
    // written.
    VLUserDefaults::standardUserDefaults().setObject(portrait ? 1 : 0, PreviewOrientationKey);
    VLNotificationCenter::defaultCenter().postNotification(VLPreviewOrientationDidChangeNotification, nullptr);
}

void VLLibraryItemsController::showSeasonsView()
{
    // Before any layout exists both pointers are null and compare equal; without the second test
    // the seasons layout would then never be placed.
    if (m_shownViewController == m_seasonsViewController && m_seasonsViewController)
        return;
    placeLayout(seasonsViewController());
}

void VLLibraryItemsController::placeLayout(VLItemsViewController *shown)
{
    // The shown layout is replaced first, because updateEnclosureStrip() at the end reads the
    // selection through this member.
    VLItemsViewController *previous = std::exchange(m_shownViewController, shown);
    shown->setPreviewContainerView(m_previewContainerView);
    if (previous) {
        previous->hide();
        // Taking a widget out of a layout does not delete it. The hidden layout stays a child of
        // the container and is used again at the next switch.
        m_itemsViewContainer->layout()->removeWidget(previous);
    }
    m_itemsViewContainer->layout()->addWidget(shown);
    shown->show();
    shown->itemsArrayController()->rearrangeObjects();
    updateEnclosureStrip();
}

// The command form compares with the stored orientation, not with what is on screen. Choosing
// portrait while 1 is stored does nothing, even if the seasons layout is up.
void VLLibraryItemsController::showPortraitPreview(QObject *)
{
    if (VLUserDefaults::standardUserDefaults().integerForKey(PreviewOrientationKey) != 1)
        showPortraitPreview();
}

void VLLibraryItemsController::showLandscapePreview(QObject *)
{
    if (VLUserDefaults::standardUserDefaults().integerForKey(PreviewOrientationKey) != 0)
        showLandscapePreview();
}

void VLLibraryItemsController::showItemsView()
{
    for (VLItemsViewController *controller : createdViewControllers())
        controller->itemsArrayController()->hidePlaceholderView();
    // Brings back the strip that showPlaceholderView() hid, if the current selection has an
    // enclosure to show.
    updateEnclosureStrip();
}

void VLLibraryItemsController::showPlaceholderView()
{
    for (VLItemsViewController *controller : createdViewControllers())
        controller->itemsArrayController()->showPlaceholderView();
    m_previewContainerView->hideEnclosureViewWithAnimation(false);
}

void VLLibraryItemsController::selectionDidChange()
{
    // Each layout's array controller is connected here, but the strip is shared and follows only
    // the shown one. sender() is set only while a signal is being delivered, so this is of no use
    // as a direct call.
    if (sender() == itemsArrayController())
        updateEnclosureStrip();
}

void VLLibraryItemsController::updateEnclosureStrip()
{
    VLItemsArrayController *controller = itemsArrayController();
    const std::shared_ptr<VLFeedItem> item = controller ? controller->selection() : nullptr;
    const std::shared_ptr<VLItemEnclosure> enclosure = item ? item->enclosure() : nullptr;
    // An empty enclosure is treated like none. Otherwise the last part of the path is shown: one
    // ending in /audio/ep12.mp3 gives ep12.mp3.
    if (enclosure && !enclosure->isEmpty()) {
        m_enclosureNameField->setText(enclosure->url().fileName());
        m_previewContainerView->showEnclosureViewWithAnimation(false);
    } else {
        m_enclosureNameField->clear();
        m_previewContainerView->hideEnclosureViewWithAnimation(false);
    }
}

VLPreviewView *VLLibraryItemsController::previewView() const
{
    return m_previewContainerView->previewView();
}

void VLLibraryItemsController::setSearchField(QLineEdit *searchField)
{
    // The previous field must be cut off, or typing in it would still start a search with the new
    // field's text.
    if (m_searchField)
        disconnect(m_searchField, nullptr, this, nullptr);
    m_searchField = searchField;
    if (searchField)
        connect(searchField, &QLineEdit::textChanged, this, &VLLibraryItemsController::searchFieldDidChange);
    // Applies the new field's text at once; a null field gives an empty search string.
    searchFieldDidChange();
}

void VLLibraryItemsController::searchFieldDidChange()
{
    const QString text = m_searchField ? m_searchField->text() : QString();
    for (VLItemsViewController *controller : createdViewControllers()) {
        controller->itemsArrayController()->setSearchString(text);
        controller->itemsArrayController()->search();
    }
}

// Only the landscape list's sort order is saved. If that layout was never made, nothing is
// written.
void VLLibraryItemsController::saveSortDescriptors() const
{
    if (m_landscapeViewController)
        m_landscapeViewController->itemsArrayController()->saveSortDescriptors();
}

// --- Commands

void VLLibraryItemsController::duplicateItems()
{
    if (VLItemsArrayController *controller = itemsArrayController())
        controller->duplicateItems();
}

bool VLLibraryItemsController::canDuplicateItems() const
{
    const VLItemsArrayController *controller = itemsArrayController();
    return controller && controller->canDuplicateItems();
}

bool VLLibraryItemsController::canOpenEnclosureURL() const
{
    const VLItemsArrayController *controller = itemsArrayController();
    const std::shared_ptr<VLFeedItem> item = controller ? controller->selection() : nullptr;
    return item && !item->enclosure()->isEmpty();
}

void VLLibraryItemsController::openEnclosureURL()
{
    // Past this check the array controller and its selected item are known to exist, which the
    // next lines rely on.
    if (!canOpenEnclosureURL())
        return;
    const std::shared_ptr<VLFeedItem> item = itemsArrayController()->selection();
    const QUrl url = item->enclosure()->url();
    // An address from feed data reaches the desktop only as a web address, or as the local file the
    // item's own enclosure upload names: never another file, program or scheme.
    const QString scheme = url.scheme().toLower();
    // An http or https address passes whatever its case, as the scheme is lowered first. Others,
    // such as mailto, fail here and have only the local file test left.
    bool allowed = scheme == u"http" || scheme == u"https";
    if (!allowed && url.isLocalFile()) {
        const std::shared_ptr<VLEnclosureUpload> &upload = item->itemAttributes()->enclosureUpload();
        // The paths are compared as text. If the upload names /audio/ep1.mp3, that path opens,
        // while /audio/ep2.mp3 or another spelling of the same file is refused without a message.
        allowed = upload && !upload->localFileURL().isEmpty() &&
                  upload->localFileURL().toLocalFile() == url.toLocalFile();
    }
    if (allowed)
        QDesktopServices::openUrl(url);
}
