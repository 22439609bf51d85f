/*
 * Edits a working copy of a template through panes that all share it, showing one pane at a time
 * beside a list. setItemTemplate keeps the original and loadSettings copies it into
 * m_currentTemplate, which giveTemplateToPanes hands out. Panes report back through the delegate
 * methods, which pass changes to the owner and update the error marks in the list. Switching panes
 * first commits the one being left. Notifications keep the copy and the list in step with the
 * original template and the feed's weblog.
 */
#include "VLItemTemplateController.h"

#include "VLDublinCoreTemplateViewController.h"
#include "VLItemTemplateControllerDelegate.h"
#include "VLItemTemplateViewController.h"
#include "VLMediaTemplateViewController.h"
#include "VLSparkleTemplateViewController.h"
#include "VLTemplateHeaderView.h"
#include "VLTemplateView.h"
#include "VLWordPressTemplateViewController.h"
#include "VLiTunesTemplateViewController.h"
#include "controls/VLSidebarInfoCell.h"
#include "model/VLFeed.h"
#include "model/VLFeedAttributes.h"
#include "model/VLFeedItem.h"
#include "model/VLLibrary.h"
#include "model/VLLibraryManager.h"
#include "model/VLTemplate.h"
#include "platform/VLAlert.h"
#include "weblogs/VLWeblog.h"

#include <QHBoxLayout>
#include <QListView>
#include <QScrollArea>
#include <QStandardItemModel>
#include <QVBoxLayout>

namespace {

// The software code of WordPress weblogs.
constexpr qint64 WordPressWeblogSoftware = 1;
constexpr int PaneListWidth = 180;
// Holds the row's pane, so that a selected row leads straight to its controller.
constexpr int PaneRole = Qt::UserRole + 1;

} // namespace

// The panes must exist before the list that collects them. Members are initialised in the order
// the header declares them, whatever the order here. The list's order is also the order of the
// rows, with the WordPress pane last.
VLItemTemplateController::VLItemTemplateController(QObject *parent)
    : QObject(parent), m_itemController(new VLItemTemplateViewController(this)),
      m_iTunesController(new VLiTunesTemplateViewController(this)),
      m_sparkleController(new VLSparkleTemplateViewController(this)),
      m_dublinCoreController(new VLDublinCoreTemplateViewController(this)),
      m_mediaController(new VLMediaTemplateViewController(this)),
      m_weblogController(new VLWordPressTemplateViewController(this)),
      m_templateControllers{m_itemController,       m_iTunesController, m_sparkleController,
                            m_dublinCoreController, m_mediaController,  m_weblogController}
{
    for (VLTemplateViewController *controller : m_templateControllers)
        controller->setDelegate(this);
    buildView();

    // The handlers compare notification.object themselves, because the template and the feed of
    // interest change during the controller's life.
    VLNotificationCenter &center = VLNotificationCenter::defaultCenter();
    m_observers.append(center.addObserver(VLItemTemplateDidChangeNotification, nullptr,
                                          [this](const VLNotification &n) { itemTemplateChanged(n); }));
    m_observers.append(center.addObserver(VLItemTemplateDeletedNotification, nullptr,
                                          [this](const VLNotification &n) { itemTemplateDeleted(n); }));
    m_observers.append(center.addObserver(VLFeedWeblogDidChangeNotification, nullptr,
                                          [this](const VLNotification &n) { feedWeblogDidChange(n); }));
}

VLItemTemplateController::~VLItemTemplateController()
{
    // The observers capture this, so they must be gone before the object is.
    for (quint64 token : m_observers)
        VLNotificationCenter::defaultCenter().removeObserver(token);
    // The panes' views live in the template view; each pane deletes its own.
    if (m_templateView && m_templateView->moduleView())
        m_templateView->moduleView()->setParent(nullptr);
    // m_view is null if its window has deleted it already, and deleting null does nothing.
    delete m_view;
}

bool VLItemTemplateController::feedPostsToWordPress(const VLFeed *feed)
{
    // Null is accepted, so callers can pass the feed of an item that is not set.
    if (!feed || !feed->feedAttributes())
        return false;
    const std::shared_ptr<VLWeblog> &weblog = feed->feedAttributes()->weblog();
    return weblog && weblog->weblogSoftware() == WordPressWeblogSoftware;
}

void VLItemTemplateController::buildView()
{
    m_view = new QWidget;
    m_view->setObjectName(QStringLiteral("TemplateView"));
    auto *layout = new QHBoxLayout(m_view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_extensionsTable = new QListView(m_view);
    m_extensionsTable->setObjectName(QStringLiteral("extensionsTable"));
    m_extensionsTable->setFixedWidth(PaneListWidth);
    m_extensionsTable->setSelectionMode(QAbstractItemView::SingleSelection);
    m_extensionsTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_paneListModel = new QStandardItemModel(this);
    m_extensionsTable->setModel(m_paneListModel);
    m_paneCell = new VLSidebarInfoCell(this);
    m_paneCell->setVerticallyCentreText(true);
    m_paneCell->setVerticalBorder(1.0);
    QFont font = m_extensionsTable->font();
    font.setPointSize(12);
    m_paneCell->setFont(font);
    m_paneCell->setWraps(false);
    m_paneCell->setLineBreakMode(Qt::ElideRight);
    m_paneCell->setEditable(false);
    m_extensionsTable->setItemDelegate(m_paneCell);
    layout->addWidget(m_extensionsTable);

    auto *right = new QWidget(m_view);
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->setSpacing(0);
    m_templateHeaderView = new VLTemplateHeaderView(right);
    rightLayout->addWidget(m_templateHeaderView);
    auto *scrollArea = new QScrollArea(right);
    scrollArea->setFrameShape(QFrame::NoFrame);
    // Created without a parent because setWidget gives it to the scroll area.
    m_templateView = new VLTemplateView;
    scrollArea->setWidget(m_templateView);
    rightLayout->addWidget(scrollArea, 1);
    layout->addWidget(right, 1);

    connect(m_templateHeaderView, &VLTemplateHeaderView::isUsingSelectedExtensionToggled, this,
            &VLItemTemplateController::setIsUsingSelectedExtension);
    // The rows are filled before the selection is connected. No pane is current yet, so no row is
    // selected until the call at the end, which needs the header and the template view to exist.
    reloadPaneList();
    connect(m_extensionsTable->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &VLItemTemplateController::extensionsSelectionChanged);
    setCurrentTemplateController(m_itemController);
}

// A position in the result is also a row number in the list; refreshPaneRow and
// selectRowOfCurrentPane depend on that. An unlisted pane still receives the template and is still
// validated.
QList<VLTemplateViewController *> VLItemTemplateController::arrangedTemplateControllers() const
{
    if (feedPostsToWordPress(m_item ? m_item->feed().get() : nullptr))
        return m_templateControllers;
    QList<VLTemplateViewController *> listed;
    for (VLTemplateViewController *controller : m_templateControllers) {
        if (controller->identifier() != m_weblogController->identifier())
            listed.append(controller);
    }
    return listed;
}

void VLItemTemplateController::reloadPaneList()
{
    // The view goes with the window that shows it.
    if (!m_view)
        return;
    // While this is set, extensionsSelectionChanged ignores what happens to the selection, so
    // rebuilding the rows cannot switch panes.
    m_selectingRow = true;
    m_paneListModel->clear();
    for (VLTemplateViewController *controller : arrangedTemplateControllers()) {
        auto *row = new QStandardItem(controller->displayName());
        row->setData(controller->iconImage(), Qt::DecorationRole);
        // Stored as QObject *, the exact type extensionsSelectionChanged asks for before it casts
        // down to the pane.
        row->setData(QVariant::fromValue(static_cast<QObject *>(controller)), PaneRole);
        row->setData(!controller->templateErrors().isEmpty(), VLSidebarInfoCell::ShowErrorButtonRole);
        m_paneListModel->appendRow(row);
    }
    m_selectingRow = false;
    // A hidden current pane gives way to the first.
    if (m_currentTemplateController && !arrangedTemplateControllers().contains(m_currentTemplateController)) {
        // With no current pane, the next call has nothing to commit. Otherwise the hidden pane
        // could refuse and stay on show without a row. That call also selects the new row, hence
        // the return.
        m_currentTemplateController = nullptr;
        setCurrentTemplateController(m_itemController);
        return;
    }
    selectRowOfCurrentPane();
}

void VLItemTemplateController::refreshPaneRow(VLTemplateViewController &controller)
{
    if (!m_view)
        return;
    const int row = arrangedTemplateControllers().indexOf(&controller);
    // The order is worked out afresh and can be ahead of the rows. When a weblog has just become
    // WordPress, the WordPress pane has index 5 while there are still five rows, 0 to 4; the
    // coming reload sets its mark.
    if (row < 0 || row >= m_paneListModel->rowCount())
        return;
    m_paneListModel->item(row)->setData(!controller.templateErrors().isEmpty(),
                                        VLSidebarInfoCell::ShowErrorButtonRole);
}

void VLItemTemplateController::selectRowOfCurrentPane()
{
    if (!m_view)
        return;
    const int row = arrangedTemplateControllers().indexOf(m_currentTemplateController);
    if (row < 0)
        return;
    // The flag keeps this from being taken for the user's choice. select marks the row, and
    // setCurrentIndex makes the arrow keys start from it.
    m_selectingRow = true;
    m_extensionsTable->selectionModel()->select(m_paneListModel->index(row, 0),
                                                QItemSelectionModel::ClearAndSelect);
    m_extensionsTable->setCurrentIndex(m_paneListModel->index(row, 0));
    m_selectingRow = false;
}

void VLItemTemplateController::extensionsSelectionChanged()
{
    if (m_selectingRow)
        return;
    const QModelIndexList selected = m_extensionsTable->selectionModel()->selectedIndexes();
    // The user can clear the selection, but a pane is still showing, so its row is selected again.
    if (selected.isEmpty()) {
        selectRowOfCurrentPane();
        return;
    }
    auto *controller =
        qobject_cast<VLTemplateViewController *>(selected.first().data(PaneRole).value<QObject *>());
    // When the old pane refuses to commit, it stays on show and the selection returns to its row.
    if (!setCurrentTemplateController(controller))
        selectRowOfCurrentPane();
}

bool VLItemTemplateController::setCurrentTemplateController(VLTemplateViewController *controller)
{
    // Null fails; the pane already current succeeds with nothing to do.
    if (!controller || controller == m_currentTemplateController)
        return controller != nullptr;
    // Nothing has changed yet at this point, so a refusal leaves the pane, header and list as they
    // were.
    if (m_currentTemplateController && !m_currentTemplateController->commitEditing())
        return false;
    m_currentTemplateController = controller;
    if (!m_view)
        return true;
    m_templateHeaderView->setDisplayName(controller->displayName());
    m_templateHeaderView->setIconImage(controller->iconImage());
    // This and the next call read m_currentTemplateController, so they must come after it is set.
    m_templateHeaderView->setCanEnableSelectedExtension(canEnableSelectedExtension());
    m_templateHeaderView->setIsUsingSelectedExtension(isUsingSelectedExtension());
    m_templateView->setModuleView(controller->view());
    selectRowOfCurrentPane();
    return true;
}

void VLItemTemplateController::setItem(const std::shared_ptr<VLFeedItem> &item)
{
    // The item only decides which panes are listed; the template being edited is not touched.
    m_item = item;
    reloadPaneList();
}

void VLItemTemplateController::setItemTemplate(const std::shared_ptr<VLTemplate> &itemTemplate)
{
    m_originalTemplate = itemTemplate;
    loadSettings();
}

void VLItemTemplateController::giveTemplateToPanes()
{
    // The panes get the same object, not copies of their own. This must run whenever
    // m_currentTemplate is replaced, or the panes would go on editing the old copy.
    for (VLTemplateViewController *controller : m_templateControllers)
        controller->setCurrentTemplate(m_currentTemplate);
    if (m_view)
        m_templateHeaderView->setIsUsingSelectedExtension(isUsingSelectedExtension());
    emit hasUnsavedChangesChanged();
}

void VLItemTemplateController::loadSettings()
{
    // Edits in the previous copy are dropped. Without an original there is no copy either, and the
    // panes are given null.
    m_currentTemplate = m_originalTemplate ? m_originalTemplate->copy() : nullptr;
    giveTemplateToPanes();
    for (VLTemplateViewController *controller : m_templateControllers)
        controller->validateTemplate();
}

bool VLItemTemplateController::commitEditing()
{
    if (m_currentTemplateController && !m_currentTemplateController->commitEditing())
        return false;
    bool valid = true;
    // The call stands left of && so that it runs for every pane. The other way round, the first
    // failure would skip the remaining panes and leave their errors out of date.
    for (VLTemplateViewController *controller : m_templateControllers)
        valid = controller->validateTemplate() && valid;
    return valid;
}

bool VLItemTemplateController::hasUnsavedChanges()
{
    // Typing still in a field counts as a change, so it is committed first and this query can
    // alter the working copy. A refused value is ignored.
    if (m_currentTemplateController)
        m_currentTemplateController->commitEditing();
    // With one of them missing the pointers are compared: both null means no changes, one null
    // means changes.
    if (!m_currentTemplate || !m_originalTemplate)
        return m_currentTemplate != m_originalTemplate;
    return !m_currentTemplate->isEqualToTemplate(*m_originalTemplate);
}

bool VLItemTemplateController::canEnableSelectedExtension() const
{
    // The item and WordPress panes are left out, so the header offers no switch for them.
    return m_currentTemplateController && m_currentTemplateController != m_itemController &&
           m_currentTemplateController != m_weblogController;
}

bool VLItemTemplateController::isUsingSelectedExtension() const
{
    const QString keyPath =
        m_currentTemplateController ? m_currentTemplateController->useExtensionKeyPath() : QString();
    // A pane without a key path has no switch and counts as in use.
    if (keyPath.isEmpty())
        return true;
    return m_currentTemplate && m_currentTemplate->extensionSwitch(keyPath);
}

void VLItemTemplateController::setIsUsingSelectedExtension(bool isUsing)
{
    const QString keyPath =
        m_currentTemplateController ? m_currentTemplateController->useExtensionKeyPath() : QString();
    // The comparison also ends a round trip. The new value is stored before the header is told, so
    // a toggle signal raised by that call would return here.
    if (keyPath.isEmpty() || !m_currentTemplate || m_currentTemplate->extensionSwitch(keyPath) == isUsing)
        return;
    m_currentTemplate->setExtensionSwitch(keyPath, isUsing);
    if (m_view)
        m_templateHeaderView->setIsUsingSelectedExtension(isUsing);
    // A switch takes the same way as an edit in a pane, so it too can turn the copy into a custom
    // template and reaches the owner.
    templateViewControllerDidChangeTemplate(*m_currentTemplateController);
    m_currentTemplateController->validateTemplate();
}

void VLItemTemplateController::save()
{
    // This only moves the current pane's typing into the working copy. m_originalTemplate is not
    // written; the owner fetches the result.
    if (m_currentTemplateController)
        m_currentTemplateController->commitEditing();
}

void VLItemTemplateController::cancel()
{
    loadSettings();
}

void VLItemTemplateController::reset()
{
    const VLAlert alert(tr("Are you sure you want to reset the template to the default values?"),
                        tr("All custom field settings and values will be lost."),
                        {tr("Reset"), tr("Cancel")});
    // 0 stands for the first button, "Reset".
    if (alert.runModal() != 0 || !m_originalTemplate)
        return;
    m_currentTemplate = m_originalTemplate->copy();
    giveTemplateToPanes();
}

void VLItemTemplateController::templateViewControllerDidChangeTemplate(VLTemplateViewController &)
{
    if (!m_currentTemplate)
        return;
    // Happens once per copy: the next change finds FeedTemplateType and leaves the name and
    // identifier alone. It comes before the signal and the delegate call, so both already see the
    // converted template.
    if (m_createCustomTemplates && m_currentTemplate->templateType() != VLTemplate::FeedTemplateType) {
        m_currentTemplate->setName(tr("Custom"));
        m_currentTemplate->setTemplateType(VLTemplate::FeedTemplateType);
        m_currentTemplate->setIdentifier(QString());
    }
    emit hasUnsavedChangesChanged();
    if (m_delegate)
        m_delegate->itemTemplateControllerDidChangeTemplate(*this, *m_currentTemplate);
}

void VLItemTemplateController::templateViewControllerDidValidateTemplate(VLTemplateViewController &controller,
                                                                         VLTemplate *)
{
    // Updates only this row's error mark. A full reload would rebuild the rows and select again.
    refreshPaneRow(controller);
}

void VLItemTemplateController::templateViewControllerDidFailToValidateTemplate(
    VLTemplateViewController &controller, VLTemplate *)
{
    refreshPaneRow(controller);
}

void VLItemTemplateController::itemTemplateChanged(const VLNotification &notification)
{
    // Ignores changes that name no editor and those this controller made itself, which its copy
    // already contains.
    const QVariant editor = notification.userInfo.value(VLEditor);
    if (!editor.isValid() || editor.value<void *>() == static_cast<void *>(this))
        return;
    if (!m_originalTemplate || notification.object != m_originalTemplate.get() || !m_currentTemplate)
        return;
    // The values go into the existing copy, so pointers to it stay good, but edits made here
    // meanwhile can be overwritten.
    m_currentTemplate->setValuesFromTemplate(*m_originalTemplate);
    giveTemplateToPanes();
    if (m_currentTemplateController)
        m_currentTemplateController->validateTemplate();
}

void VLItemTemplateController::itemTemplateDeleted(const VLNotification &notification)
{
    if (!m_originalTemplate || notification.object != m_originalTemplate.get())
        return;
    const std::shared_ptr<VLLibrary> &library = VLLibraryManager::sharedManager().library();
    // Only the original is exchanged; the working copy keeps its content. hasUnsavedChanges now
    // compares it with the library's default template and may answer differently, hence the
    // signal.
    m_originalTemplate = library ? library->defaultTemplate() : nullptr;
    emit hasUnsavedChangesChanged();
}

void VLItemTemplateController::feedWeblogDidChange(const VLNotification &notification)
{
    const std::shared_ptr<VLFeed> feed = m_item ? m_item->feed() : nullptr;
    // Only the weblog of the item's own feed can add or remove the WordPress row.
    if (feed && notification.object == feed.get())
        reloadPaneList();
}
