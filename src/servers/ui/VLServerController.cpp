/*
 * Runs the window that lists server, blog and ping service records beside an editor for the
 * selected one. The selected record is the state everything hangs on: reload() matches the list
 * and its highlight to it, and updateTabView() hands it to the editor of its kind and fills the
 * default-folder fields. Leaving a record by the list, the tab switch, the close button or a new
 * record first goes through commitEditing(), which may refuse. The library is held weakly and
 * locked for each use, and its change observers lead back to reload(). Removals and folder choices
 * finish in callbacks that guard against the window being gone.
 */
#include "VLServerController.h"

#include "controls/VLActionButton.h"
#include "controls/VLTableView.h"
#include "controls/VLTableViewDelegate.h"
#include "model/VLFeed.h"
#include "model/VLFeedAttributes.h"
#include "model/VLFeedImage.h"
#include "model/VLFeedItem.h"
#include "model/VLFeedItemAttributes.h"
#include "model/VLFolder.h"
#include "model/VLLibrary.h"
#include "model/VLLibraryManager.h"
#include "feedxml/VLiTunesChannelAttributes.h"
#include "platform/VLAlert.h"
#include "platform/VLMainQueue.h"
#include "platform/VLNotificationCenter.h"
#include "platform/VLUndoManager.h"
#include "publishing/VLEnclosureUpload.h"
#include "publishing/VLFeedImageUpload.h"
#include "publishing/VLMediaThumbnailImageUpload.h"
#include "publishing/VLPingService.h"
#include "publishing/VLiTunesImageUpload.h"
#include "publishing/ui/VLPingServerController.h"
#include "servers/VLAmazonS3Server.h"
#include "servers/VLFTPServer.h"
#include "servers/VLFileServer.h"
#include "servers/VLMobileMeServer.h"
#include "servers/VLWebDAVServer.h"
#include "servers/ui/VLAmazonS3ServerController.h"
#include "servers/ui/VLFTPServerController.h"
#include "servers/ui/VLFileServerController.h"
#include "servers/ui/VLMobileMeServerController.h"
#include "servers/ui/VLServerBrowserController.h"
#include "servers/ui/VLServerListModel.h"
#include "servers/ui/VLWebDAVServerController.h"
#include "weblogs/VLWeblog.h"
#include "weblogs/ui/VLWeblogServerController.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// These become the minimum widths of the two splitter sides, whose children cannot collapse, so
// dragging the handle stops at them.
constexpr int ServerListMinimumWidth = 150;
constexpr int ServerEditingMinimumWidth = 485;

// Whether the directory is the site folder or lies inside it, component by component.
bool isFolderInsideSiteFolder(const QString &directory, const QString &siteFolder)
{
    // Cleaning resolves ".." and drops trailing slashes, so "/srv/www/../etc" is compared as
    // "/srv/etc". The slash added to the prefix keeps "/srv/www-old" from counting as inside
    // "/srv/www". A root site already ends in a slash, and a second one would make a prefix that
    // no cleaned path has. Symbolic links are not resolved; the comparison is on text alone.
    const QString site = QDir::cleanPath(siteFolder);
    const QString candidate = QDir::cleanPath(directory);
    return candidate == site || candidate.startsWith(site == u"/" ? site : site + u'/');
}

// Record rows: icon, name and, below it, the address in the secondary colour (lighter on a selected row);
// header rows: the section's title. Names and addresses are drawn as plain text.
class VLServerCellDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Lets the style draw the row's background and selection, then places the contents by hand. A
    // header row leaves early with its title alone; a record row gets an icon and two lines of
    // text.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem background = option;
        initStyleOption(&background, index);
        // initStyleOption() has just filled these from the model. Left in place, the style would
        // draw them underneath the text and icon painted below.
        background.text.clear();
        background.icon = QIcon();
        const QWidget *widget = option.widget;
        QStyle *style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &background, painter, widget);

        const bool selected = option.state & QStyle::State_Selected;
        const QPalette::ColorRole textRole = selected ? QPalette::HighlightedText : QPalette::Text;
        const QRect bounds = option.rect.adjusted(6, 2, -6, -2);
        // Font and pen changes must not leak into the next row's painting, so both ways out of
        // this method restore the painter.
        painter->save();
        if (index.data(VLServerListModel::IsHeaderRole).toBool()) {
            QFont bold = option.font;
            bold.setBold(true);
            painter->setFont(bold);
            painter->setPen(option.palette.color(QPalette::Disabled, QPalette::Text));
            painter->drawText(bounds, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                              index.data(Qt::DisplayRole).toString());
            painter->restore();
            return;
        }
        const QIcon icon = index.data(Qt::DecorationRole).value<QIcon>();
        // The icon is a 32-pixel square centred in height: with bounds 40 high it starts 4 pixels
        // below their top. The text starts 40 pixels in, which leaves 8 pixels after the icon.
        const QRect iconRect(bounds.left(), bounds.top() + (bounds.height() - 32) / 2, 32, 32);
        icon.paint(painter, iconRect);
        const QRect textRect = bounds.adjusted(40, 0, 0, 0);
        // The name sits at the bottom of the upper half and the address at the top of the lower
        // half, so the two lines meet in the middle however tall the row is. With a height of 40,
        // each gets 20.
        const int half = textRect.height() / 2;
        painter->setPen(option.palette.color(textRole));
        painter->drawText(textRect.adjusted(0, 0, 0, -half), Qt::AlignBottom | Qt::AlignLeft | Qt::TextSingleLine,
                          option.fontMetrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight,
                                                        textRect.width()));
        QColor addressColour = option.palette.color(selected ? QPalette::HighlightedText : QPalette::PlaceholderText);
        if (selected)
            addressColour = addressColour.darker(130);
        painter->setPen(addressColour);
        painter->drawText(textRect.adjusted(0, half, 0, 0), Qt::AlignTop | Qt::AlignLeft | Qt::TextSingleLine,
                          option.fontMetrics.elidedText(index.data(VLServerListModel::AddressRole).toString(),
                                                        Qt::ElideRight, textRect.width()));
        painter->restore();
    }
};

} // namespace

// Asks the window before the selection changes (an edit may be refused) and never selects a header row:
// a choice of headers only selects the first record instead.
class VLServerController::SelectionModel : public QItemSelectionModel
{
public:
    // The controller is kept by reference and its private state is read on each selection, so it
    // has to outlive this object.
    SelectionModel(VLServerController &controller, QAbstractItemModel *model)
        : QItemSelectionModel(model), m_controller(controller)
    {
    }

    using QItemSelectionModel::select;
    // The overload that takes a single index ends up here too, so clicks, keys and reload() share
    // this one gate. A request is first turned into a record, then compared with the edited one,
    // and the edit is committed only when the two differ.
    void select(const QItemSelection &selection, QItemSelectionModel::SelectionFlags command) override
    {
        // reload() has already decided which record is selected and is just putting the highlight
        // back. Committing here would run commitEditing() in the middle of the rebuild.
        if (m_controller.m_reloading) {
            QItemSelectionModel::select(selection, command);
            return;
        }
        const VLServerListModel &list = *m_controller.m_listModel;
        std::shared_ptr<VLServerDisplay> target;
        // The first row that yields a record wins. For a list of header, A, B, a click on the
        // header finds none here, and the loop below then settles on A; an empty selection ends
        // the same way.
        for (const QModelIndex &index : selection.indexes()) {
            if ((target = list.recordAtRow(index.row())))
                break;
        }
        for (int row = 0; !target && row < list.rows().size(); ++row)
            target = list.recordAtRow(row);
        // Choosing the record that is already edited needs no commit, only its highlight again.
        // With no record in the list there is nothing to select, and the selection stays as it is.
        if (!target || target == m_controller.m_selectedServer) {
            if (target)
                selectRecord(target, command);
            return;
        }
        // The edited record may refuse to be left, or leave the library (and the list) when still as new.
        if (!m_controller.commitEditing())
            return;
        // The record is passed on, not its row, because commitEditing() may have removed the
        // previous record and rebuilt the list. In header, A, B with A removed, B has moved from
        // row 2 to row 1.
        selectRecord(target, command);
    }

private:
    // Looks the row up afresh and leaves the selection alone when the record is no longer listed.
    void selectRecord(const std::shared_ptr<VLServerDisplay> &record, QItemSelectionModel::SelectionFlags command)
    {
        const int row = m_controller.m_listModel->rowOfRecord(record.get());
        if (row < 0)
            return;
        const QModelIndex index = model()->index(row, 0);
        // The base version is named explicitly, since a plain select() would come back into the
        // override and ask for the commit again.
        QItemSelectionModel::select(QItemSelection(index, index), command | QItemSelectionModel::Rows);
    }

    VLServerController &m_controller;
};

// The QPointer turns null when the window is destroyed, so the next call builds a new one instead
// of returning a dangling reference. The window has no parent to delete it.
VLServerController &VLServerController::sharedController()
{
    static QPointer<VLServerController> controller;
    if (!controller)
        controller = new VLServerController;
    return *controller;
}

// The editors are created before buildWindow(), which puts their views into the stack, and
// reload() needs the table that buildWindow() makes. Observers come after the first reload, when a
// callback finds the whole window in place.
VLServerController::VLServerController(QWidget *parent)
    : QWidget(parent), m_library(VLLibraryManager::sharedManager().library()),
      m_ftpController(new VLFTPServerController(this)), m_dotMacController(new VLMobileMeServerController(this)),
      m_fileController(new VLFileServerController(this)), m_amazonS3Controller(new VLAmazonS3ServerController(this)),
      m_webDAVController(new VLWebDAVServerController(this)), m_weblogController(new VLWeblogServerController(this)),
      m_pingController(new VLPingServerController(this))
{
    setWindowTitle(tr("Servers"));
    buildWindow();
    reload();
    m_tabView->setCurrentIndex(0);
    observeLibrary();
    updateTabView();
}

// The observer callbacks hold a plain pointer to this window, so they have to be taken back before
// it goes. A library that is already gone has nothing left to unregister from.
VLServerController::~VLServerController()
{
    VLNotificationCenter::defaultCenter().removeObserver(m_nameObserver);
    if (const auto library = m_library.lock()) {
        for (const qint64 token : std::as_const(m_libraryObservers))
            library->removeRecordListObserver(token);
    }
}

void VLServerController::buildWindow()
{
    m_listModel = new VLServerListModel(this);
    m_serversTable = new VLTableView(this);
    m_serversTable->setModel(m_listModel);
    // This has to follow setModel(), which installs a selection model of its own, and precede the
    // connect() below, which must attach to this one.
    m_serversTable->setSelectionModel(new SelectionModel(*this, m_listModel));
    m_serversTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_serversTable->setSelectionMode(QAbstractItemView::SingleSelection);
    m_serversTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_serversTable->horizontalHeader()->hide();
    m_serversTable->horizontalHeader()->setStretchLastSection(true);
    m_serversTable->verticalHeader()->hide();
    m_serversTable->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_serversTable->setShowGrid(false);
    m_serversTable->setItemDelegate(new VLServerCellDelegate(m_serversTable));
    connect(m_serversTable->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &VLServerController::tableViewSelectionDidChange);
    m_serversTable->setDelegate(this);

    auto *addMenu = new QMenu(this);
    addMenu->addAction(tr("FTP Server"), this, &VLServerController::addFTPServer);
    addMenu->addAction(tr("SFTP Server"), this, &VLServerController::addSFTPServer);
    addMenu->addAction(tr("Local Folder"), this, &VLServerController::addFileServer);
    addMenu->addAction(tr("WebDAV Server"), this, &VLServerController::addWebDAVServer);
    addMenu->addAction(tr("Amazon S3 Server"), this, &VLServerController::addAmazonS3Server);
    addMenu->addSeparator();
    addMenu->addAction(tr("Blog"), this, &VLServerController::addWeblog);
    addMenu->addAction(tr("Ping Service"), this, &VLServerController::addPingService);
    m_addButton = new VLActionButton(this);
    m_addButton->setText(tr("Add"));
    m_addButton->setMenu(addMenu);
    auto *removeButton = new QPushButton(tr("Remove"), this);
    connect(removeButton, &QPushButton::clicked, this, &VLServerController::remove);
    m_duplicateButton = new QPushButton(tr("Duplicate"), this);
    connect(m_duplicateButton, &QPushButton::clicked, this, &VLServerController::duplicate);
    auto *resetButton = new QToolButton(this);
    resetButton->setText(tr("Reset Ping Services..."));
    connect(resetButton, &QToolButton::clicked, this, &VLServerController::resetPingServices);

    auto *listSide = new QWidget(this);
    auto *listButtons = new QHBoxLayout;
    listButtons->addWidget(m_addButton);
    listButtons->addWidget(removeButton);
    listButtons->addWidget(m_duplicateButton);
    listButtons->addStretch();
    auto *listLayout = new QVBoxLayout(listSide);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->addWidget(m_serversTable, 1);
    listLayout->addLayout(listButtons);
    listLayout->addWidget(resetButton);
    listSide->setMinimumWidth(ServerListMinimumWidth);

    m_editingViews = new QStackedWidget(this);
    m_blankView = new QWidget(m_editingViews);
    m_editingViews->addWidget(m_blankView);
    // updateTabView() picks a view by its pointer, so the order in the stack carries no meaning.
    // The list's type is spelled out because the editors are of different classes and only share a
    // base.
    for (VLServerObjectController *editor : std::initializer_list<VLServerObjectController *>{
             m_ftpController, m_dotMacController, m_fileController, m_amazonS3Controller, m_webDAVController,
             m_weblogController, m_pingController}) {
        editor->setWindow(this);
        m_editingViews->addWidget(editor->view());
    }
    m_fileLocationsTab = buildFileLocationsTab();
    m_tabView = new QTabWidget(this);
    // The user switches with the buttons built below instead of the tab bar. That leaves room for
    // a disabled File Locations button where the tab itself has been taken out.
    m_tabView->tabBar()->hide();
    m_tabView->addTab(m_editingViews, tr("Settings"));
    m_tabView->addTab(m_fileLocationsTab, tr("File Locations"));

    m_tabSwitch = new QButtonGroup(this);
    auto *switchRow = new QHBoxLayout;
    switchRow->addStretch();
    // Button ids are handed out in the order of the tabs, 0 for Settings and 1 for File Locations,
    // and switchViews() uses the id directly as a tab index. Reordering either side means
    // reordering both.
    int tab = 0;
    for (const QString &title : {tr("Settings"), tr("File Locations")}) {
        auto *button = new QToolButton(this);
        button->setText(title);
        button->setCheckable(true);
        m_tabSwitch->addButton(button, tab++);
        switchRow->addWidget(button);
    }
    switchRow->addStretch();
    m_tabSwitch->button(0)->setChecked(true);
    // idClicked reports clicks but not setChecked(), so the code can correct the buttons without
    // coming back into switchViews(). By the time it arrives the clicked button is already
    // checked, which is why a refused switch has to check the old one again.
    connect(m_tabSwitch, &QButtonGroup::idClicked, this, &VLServerController::switchViews);

    auto *editingSide = new QWidget(this);
    auto *editingLayout = new QVBoxLayout(editingSide);
    editingLayout->addLayout(switchRow);
    editingLayout->addWidget(m_tabView, 1);
    editingSide->setMinimumWidth(ServerEditingMinimumWidth);

    m_splitter = new QSplitter(Qt::Horizontal, this);
    m_splitter->addWidget(listSide);
    m_splitter->addWidget(editingSide);
    m_splitter->setChildrenCollapsible(false);
    // The list keeps its width when the window resizes; the editing side takes the change.
    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 1);
    m_splitter->setSizes({220, 520});
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_splitter);
    resize(760, 480);
}

// The path fields are read-only; their text comes from updateFileLocationFields(), and a new value
// gets in through the Choose buttons.
QWidget *VLServerController::buildFileLocationsTab()
{
    auto *tab = new QWidget(this);
    auto *form = new QFormLayout(tab);
    // The field parameter is a reference to the pointer member, so each call fills in one of the
    // window's members. The click handler copies the folder kind, because it runs long after this
    // call has returned.
    const auto pathRow = [this, form, tab](const QString &label, QLineEdit *&field, DefaultPath which) {
        field = new QLineEdit(tab);
        field->setReadOnly(true);
        auto *choose = new QPushButton(tr("Choose..."), tab);
        connect(choose, &QPushButton::clicked, this, [this, which] { chooseDefaultPath(which); });
        auto *row = new QHBoxLayout;
        row->addWidget(field, 1);
        row->addWidget(choose);
        form->addRow(label, row);
    };
    pathRow(tr("Feeds:"), m_feedsPathField, DefaultPath::Feeds);
    pathRow(tr("Enclosures:"), m_enclosuresPathField, DefaultPath::Enclosures);
    pathRow(tr("Images:"), m_imagesPathField, DefaultPath::Images);
    return tab;
}

void VLServerController::observeLibrary()
{
    // A renamed server moves to its place at once.
    m_nameObserver = VLNotificationCenter::defaultCenter().addObserver(
        VLServerNameDidChangeNotification, nullptr, [this](const VLNotification &) { reload(); });
    const auto library = m_library.lock();
    if (!library)
        return;
    // The callbacks ignore what changed and where, and rebuild the list from the library each
    // time. The tokens are collected for the destructor.
    for (const VLLibrary::RecordList list :
         {VLLibrary::RecordList::Servers, VLLibrary::RecordList::Weblogs, VLLibrary::RecordList::PingServices})
        m_libraryObservers.append(
            library->addRecordListObserver(list, [this](VLLibrary::RecordListChange, qsizetype) { reload(); }));
}

// --- The list

void VLServerController::reload()
{
    // Rebuilds the rows and puts the highlight back on the edited record, found by identity
    // because its row may have changed. Code that wants another record selected sets
    // m_selectedServer first and then calls this.
    const auto library = m_library.lock();
    // A record that left the library (undo, another process) is no longer edited.
    if (m_selectedServer && m_listModel && library) {
        const auto rows = VLServerListModel::arrangedObjects(*library);
        const bool listed = std::any_of(rows.cbegin(), rows.cend(), [this](const VLServerListModel::Row &row) {
            return row.record == m_selectedServer;
        });
        // Dropping the record here lets the search further down fall back to the first one listed.
        if (!listed)
            m_selectedServer.reset();
    }
    // From here until the highlight is restored, SelectionModel lets selections through unasked
    // and tableViewSelectionDidChange() ignores them. Without the flag, restoring the highlight
    // could commit an edit, and commitEditing() can itself call reload().
    m_reloading = true;
    m_listModel->reload(library.get());
    // Reached with no record when nothing was selected yet or the edited one has gone. Header rows
    // are skipped, and an empty list leaves the selection null.
    if (!m_selectedServer) {
        for (const auto &row : m_listModel->rows()) {
            if (!row.isHeader()) {
                m_selectedServer = row.record;
                break;
            }
        }
    }
    const int row = m_listModel->rowOfRecord(m_selectedServer.get());
    if (row >= 0) {
        m_serversTable->selectionModel()->select(m_listModel->index(row, 0),
                                                 QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        // NoUpdate moves the current index, from which the arrow keys continue, without touching
        // the selection made just above.
        m_serversTable->selectionModel()->setCurrentIndex(m_listModel->index(row, 0), QItemSelectionModel::NoUpdate);
        m_serversTable->scrollTo(m_listModel->index(row, 0));
    }
    m_reloading = false;
    // Called directly because the selection signal was ignored during the rebuild.
    updateTabView();
}

// By the time this runs for a user's choice, SelectionModel has had the previous edit accepted, so
// the record can simply be replaced.
void VLServerController::tableViewSelectionDidChange()
{
    if (m_reloading)
        return;
    const QModelIndexList selected = m_serversTable->selectionModel()->selectedRows();
    setSelectedServer(selected.isEmpty() ? nullptr : m_listModel->recordAtRow(selected.first().row()));
}

// Changes the edited record and the editor but neither commits the old edit nor moves the table's
// highlight; those are left to the caller.
void VLServerController::setSelectedServer(const std::shared_ptr<VLServerDisplay> &record)
{
    if (record == m_selectedServer)
        return;
    m_selectedServer = record;
    updateTabView();
}

void VLServerController::showWindowToEditServer(const std::shared_ptr<VLServerDisplay> &record)
{
    if (record) {
        // The record is set before reload() so that the rebuild highlights it. One that is not in
        // the library is dropped there in favour of the first listed. A null record just brings
        // the window forward with its present selection.
        setSelectedServer(record);
        reload();
    }
    show();
    raise();
    activateWindow();
}

// --- Editing

VLServerObjectController *VLServerController::editorForRecord(const VLServerDisplay *record) const
{
    // A null record fails each of these casts and ends in null. updateTabView() then shows the
    // blank view, and commitEditing() has no editor to ask. A new kind of record needs a case here
    // and a setter call in updateTabView().
    if (dynamic_cast<const VLFTPServer *>(record))
        return m_ftpController;
    if (dynamic_cast<const VLMobileMeServer *>(record))
        return m_dotMacController;
    if (dynamic_cast<const VLFileServer *>(record))
        return m_fileController;
    if (dynamic_cast<const VLAmazonS3Server *>(record))
        return m_amazonS3Controller;
    if (dynamic_cast<const VLWebDAVServer *>(record))
        return m_webDAVController;
    if (dynamic_cast<const VLWeblog *>(record))
        return m_weblogController;
    if (dynamic_cast<const VLPingService *>(record))
        return m_pingController;
    return nullptr;
}

QWidget *VLServerController::currentEditingView() const
{
    return m_editingViews->currentWidget();
}

// True means the record may be left. The typed text is written first; then a record that is still
// empty is removed from the library, and any other is judged by its editor. Callers must expect
// that the selected record and the rows have changed when this returns true.
bool VLServerController::commitEditing()
{
    if (!m_selectedServer)
        return true;
    VLServerObjectController *editor = editorForRecord(m_selectedServer.get());
    // Typed text reaches the record before it is judged.
    if (editor)
        editor->commitFields();
    if (m_selectedServer->isEmpty()) {
        // The member is cleared before the library is touched, so a reload set off by the removal
        // does not go on treating this record as the edited one. The local pointer keeps the
        // record alive until the end of the block.
        const std::shared_ptr<VLServerDisplay> record = std::exchange(m_selectedServer, nullptr);
        if (const auto library = m_library.lock()) {
            if (const auto server = std::dynamic_pointer_cast<VLServer>(record))
                library->removeServer(server);
            else if (const auto weblog = std::dynamic_pointer_cast<VLWeblog>(record))
                library->removeWeblog(weblog);
            else if (const auto service = std::dynamic_pointer_cast<VLPingService>(record))
                library->removePingService(service);
        }
        // With no record selected, this moves the editing to the first one in the list.
        reload();
        return true;
    }
    // While a modal dialog of this window is up, its editor is not asked, so no second refusal can
    // open on top of the first. The typed text has been stored by then, and an empty record has
    // already been removed above.
    if (QApplication::activeModalWidget() && QApplication::activeModalWidget()->parentWidget() == this)
        return true;
    return editor ? editor->commitEditing() : true;
}

// Brings the editors, the visible view, the tabs and the buttons in line with the selected record.
// It changes no record and may be called repeatedly.
void VLServerController::updateTabView()
{
    const VLServerDisplay *record = m_selectedServer.get();
    // The casts give null for each editor whose kind does not match, so an editor lets go of its
    // former record as soon as another kind is selected.
    m_ftpController->setServer(std::dynamic_pointer_cast<VLFTPServer>(m_selectedServer));
    m_dotMacController->setServer(std::dynamic_pointer_cast<VLMobileMeServer>(m_selectedServer));
    m_fileController->setServer(std::dynamic_pointer_cast<VLFileServer>(m_selectedServer));
    m_amazonS3Controller->setServer(std::dynamic_pointer_cast<VLAmazonS3Server>(m_selectedServer));
    m_webDAVController->setServer(std::dynamic_pointer_cast<VLWebDAVServer>(m_selectedServer));
    m_weblogController->setWeblog(std::dynamic_pointer_cast<VLWeblog>(m_selectedServer));
    m_pingController->setPingService(std::dynamic_pointer_cast<VLPingService>(m_selectedServer));
    VLServerObjectController *editor = editorForRecord(record);
    m_editingViews->setCurrentWidget(editor ? editor->view() : m_blankView);

    // Blogs and ping services have no default folders, so their File Locations tab is taken out.
    // removeTab() does not delete the page, which is why the same widget can be added again. If it
    // was the visible tab, Settings becomes current, and the button checked below follows.
    const bool isServer = dynamic_cast<const VLServer *>(record) != nullptr;
    const int fileLocationsIndex = m_tabView->indexOf(m_fileLocationsTab);
    if (isServer && fileLocationsIndex < 0)
        m_tabView->addTab(m_fileLocationsTab, tr("File Locations"));
    else if (!isServer && fileLocationsIndex >= 0)
        m_tabView->removeTab(fileLocationsIndex);
    m_tabSwitch->button(1)->setEnabled(isServer);
    m_tabSwitch->button(m_tabView->currentIndex())->setChecked(true);
    m_duplicateButton->setEnabled(!m_serversTable->selectionModel()->selectedRows().isEmpty());
    updateFileLocationFields();
}

// With a blog, a ping service or nothing selected the cast gives null and the fields are emptied,
// so no path of an earlier server stays behind.
void VLServerController::updateFileLocationFields()
{
    const auto server = std::dynamic_pointer_cast<VLServer>(m_selectedServer);
    m_feedsPathField->setText(server ? server->defaultFeedsPath() : QString());
    m_enclosuresPathField->setText(server ? server->defaultEnclosuresPath() : QString());
    m_imagesPathField->setText(server ? server->defaultImagesPath() : QString());
}

// Going back to Settings needs no commit. A record that is still empty is let through without one
// as well, because commitEditing() would remove it: a server just added would vanish on a click on
// File Locations.
void VLServerController::switchViews(int tab)
{
    if (tab == m_tabView->currentIndex())
        return;
    // Another tab only once the record's edits are accepted.
    if (tab != 0 && m_selectedServer && !m_selectedServer->isEmpty() && !commitEditing()) {
        // The old button is checked again from the main queue, after the click has been dealt
        // with. The window may be destroyed before that, hence the guarded pointer.
        VLMainQueue::post([self = QPointer<VLServerController>(this)] {
            if (self)
                self->m_tabSwitch->button(self->m_tabView->currentIndex())->setChecked(true);
        });
        return;
    }
    // With File Locations taken out the count is 1, so a request for tab 1 changes nothing, and
    // the line below returns the check mark to the tab that is showing.
    if (tab < m_tabView->count())
        m_tabView->setCurrentIndex(tab);
    m_tabSwitch->button(m_tabView->currentIndex())->setChecked(true);
}

// A refused edit keeps the window open, with the record still selected for correction.
void VLServerController::closeEvent(QCloseEvent *event)
{
    if (!commitEditing()) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

// Moving to another window of this application commits the edit. Nothing happens when a modal
// dialog took the focus or the whole application went to the background. The answer is not used,
// since losing the focus cannot be refused.
void VLServerController::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && !isActiveWindow() && !QApplication::activeModalWidget() &&
        QApplication::applicationState() == Qt::ApplicationActive)
        commitEditing();
}

// --- Adding, duplicating

void VLServerController::selectAddedServer(const std::shared_ptr<VLServerDisplay> &record)
{
    // Settings comes first, as the name field focused below is there. Setting the member before
    // reload() makes the rebuild highlight the new record and bring up its editor, and only then
    // can the field usefully take the focus.
    m_tabView->setCurrentIndex(0);
    m_selectedServer = record;
    reload();
    if (VLServerObjectController *editor = editorForRecord(record.get())) {
        if (QLineEdit *field = editor->nameField())
            field->setFocus();
    }
}

// Shared by the add actions. The current edit has to be accepted before anything is added; on
// refusal the new record is dropped without ever having reached the library.
template <typename Record> void VLServerController::addRecord(const std::shared_ptr<Record> &record)
{
    const auto library = m_library.lock();
    if (!library || !commitEditing())
        return;
    VLUndoManager *undoManager = VLLibraryManager::undoManager();
    // Registration is off just for the insertion, so that it leaves no undo action. Disabling and
    // enabling must stay paired: an early return between them would leave undo switched off.
    if (undoManager)
        undoManager->disableUndoRegistration();
    // The branch is chosen at compile time from the record's static type, so callers must pass the
    // concrete type and not a base pointer. The last branch takes whatever is neither a server nor
    // a blog.
    if constexpr (std::is_base_of_v<VLServer, Record>)
        library->addServer(record);
    else if constexpr (std::is_same_v<Record, VLWeblog>)
        library->addWeblog(record);
    else
        library->addPingService(record);
    if (undoManager)
        undoManager->enableUndoRegistration();
    selectAddedServer(record);
}

void VLServerController::addFTPServer()
{
    addRecord(VLFTPServer::FTPServer());
}

void VLServerController::addSFTPServer()
{
    addRecord(VLFTPServer::SFTPServer());
}

void VLServerController::addFileServer()
{
    addRecord(VLFileServer::fileServer());
}

void VLServerController::addWebDAVServer()
{
    addRecord(VLWebDAVServer::webDAVServer());
}

void VLServerController::addAmazonS3Server()
{
    addRecord(VLAmazonS3Server::amazonS3Server());
}

void VLServerController::addWeblog()
{
    m_tabView->setCurrentIndex(0);
    addRecord(VLWeblog::weblog());
}

void VLServerController::addPingService()
{
    m_tabView->setCurrentIndex(0);
    addRecord(VLLibraryObject::create<VLPingService>());
}

// Copies the selected record and selects the copy. Servers get a fresh name from the library
// before they are added; blogs and ping services are added just as copy() returns them.
void VLServerController::duplicate()
{
    const auto library = m_library.lock();
    if (!library || !m_selectedServer)
        return;
    std::shared_ptr<VLServerDisplay> copy;
    if (const auto server = std::dynamic_pointer_cast<VLServer>(m_selectedServer)) {
        const std::shared_ptr<VLServer> serverCopy = server->copy();
        serverCopy->setName(library->uniqueNameForServer(*serverCopy));
        library->addServer(serverCopy);
        copy = serverCopy;
    } else if (const auto weblog = std::dynamic_pointer_cast<VLWeblog>(m_selectedServer)) {
        const std::shared_ptr<VLWeblog> weblogCopy = weblog->copy();
        library->addWeblog(weblogCopy);
        copy = weblogCopy;
    } else if (const auto service = std::dynamic_pointer_cast<VLPingService>(m_selectedServer)) {
        const std::shared_ptr<VLPingService> serviceCopy = service->copy();
        library->addPingService(serviceCopy);
        copy = serviceCopy;
    }
    if (!copy)
        return;
    // Set before the rebuild so that the highlight lands on the copy and not on the original.
    m_selectedServer = copy;
    reload();
}

// --- Removing

void VLServerController::remove()
{
    if (!m_selectedServer)
        return;
    if (const auto server = std::dynamic_pointer_cast<VLServer>(m_selectedServer))
        showRemoveSheetForServer(server);
    else
        showRemoveSheetForRecord(m_selectedServer);
}

// The last step of a confirmed removal. The entire undo history goes, including actions that had
// nothing to do with the record, so no older action can be undone against a library that lacks it.
// Resetting the selection lets reload() choose the first remaining record.
void VLServerController::recordWasRemoved()
{
    if (VLUndoManager *undoManager = VLLibraryManager::undoManager())
        undoManager->removeAllActions();
    m_selectedServer.reset();
    reload();
}

void VLServerController::showRemoveSheetForServer(const std::shared_ptr<VLServer> &server)
{
    const VLAlert alert{tr("Are you sure you want to remove this server?"),
                        tr("Any feeds using the server will have it removed. This can not be undone."),
                        {tr("Remove"), tr("Cancel")}};
    QPointer<VLServerController> self(this);
    // The answer arrives after this method has returned, when the window may be gone. The captured
    // server pointer keeps the record alive and makes sure the one named in the question is
    // removed, whatever is selected by then. Button 0 is Remove, by its place in the list above.
    alert.beginSheetModalForWindow(this, [self, server](const VLAlert::Response &response) {
        if (!self || response.button != 0)
            return;
        self->removeServerEverywhere(server);
        self->recordWasRemoved();
    });
}

void VLServerController::removeServerEverywhere(const std::shared_ptr<VLServer> &server)
{
    const auto library = m_library.lock();
    if (!library)
        return;
    // Every upload record that names the server lets go of it, so that none names a record that is gone;
    // the library itself clears the feeds' own server roles.
    const auto clearUpload = [&server](const auto &upload) {
        // Uploads are matched by identity, so one that uses another server with equal settings is
        // left alone. The result tells the caller whether the feed needs saving.
        if (upload && upload->server() == server) {
            upload->setServer(nullptr);
            return true;
        }
        return false;
    };
    for (const auto &feed : library->rootFolder()->allFeeds()) {
        // The feed's uploads are looked at once its data is loaded. A feed that fails to load is
        // passed over, and the loop goes on with the others.
        if (!feed->loadData(nullptr))
            continue;
        bool changed = false;
        if (feed->image())
            changed |= clearUpload(feed->image()->imageUpload());
        if (feed->iTunesAttributes())
            changed |= clearUpload(feed->iTunesAttributes()->imageUpload());
        for (const auto &item : feed->items()) {
            const std::shared_ptr<VLFeedItemAttributes> &attributes = item->itemAttributes();
            if (!attributes)
                continue;
            // The |= operator evaluates its right side each time, where || would stop at the first
            // hit. An item whose enclosure and thumbnail both use the server thus has both
            // cleared.
            changed |= clearUpload(attributes->enclosureUpload());
            changed |= clearUpload(attributes->mediaThumbnailUpload());
            changed |= clearUpload(attributes->iTunesImageUpload());
        }
        // One save per feed after all its items have been visited, and none for a feed that did
        // not use the server.
        if (changed)
            feed->saveEntireFeed();
    }
    // The server itself goes last, once the loaded feeds' uploads no longer point to it.
    library->removeServer(server);
}

void VLServerController::showRemoveSheetForRecord(const std::shared_ptr<VLServerDisplay> &record)
{
    // Selects the wording only; the handler below works out the record's kind again for the
    // removal.
    const bool isWeblog = std::dynamic_pointer_cast<VLWeblog>(record) != nullptr;
    const VLAlert alert{
        isWeblog ? tr("Are you sure you want to remove this blog?") : tr("Are you sure you want to remove this ping service?"),
        isWeblog ? tr("Any feeds using the blog will have it removed. This can not be undone.")
                 : tr("Any feeds using the ping service will have it removed. This can not be undone."),
        {tr("Remove"), tr("Cancel")}};
    QPointer<VLServerController> self(this);
    alert.beginSheetModalForWindow(this, [self, record](const VLAlert::Response &response) {
        // The library is locked when the answer comes, not when the question is asked, because
        // either it or the window may have gone in between. Both cases end up as a null library
        // here.
        const auto library = self ? self->m_library.lock() : nullptr;
        if (!library || response.button != 0)
            return;
        // The library takes the record out of every feed that uses it.
        if (const auto weblog = std::dynamic_pointer_cast<VLWeblog>(record))
            library->removeWeblog(weblog);
        else if (const auto service = std::dynamic_pointer_cast<VLPingService>(record))
            library->removePingService(service);
        self->recordWasRemoved();
    });
}

void VLServerController::resetPingServices()
{
    const VLAlert alert{tr("Are you sure you want to reset the Ping Services to the defaults?"),
                        tr("This cannot be undone."),
                        {tr("Reset"), tr("Cancel")}};
    QPointer<VLServerController> self(this);
    alert.beginSheetModalForWindow(this, [self](const VLAlert::Response &response) {
        const auto library = self ? self->m_library.lock() : nullptr;
        if (!library || response.button != 0)
            return;
        // Services equal to a built-in one are kept as they are, so feeds that use them are not
        // disturbed. With A and B built in and A and X in the library, X is removed, B is added
        // and the existing A stays.
        const QList<std::shared_ptr<VLPingService>> builtIn = VLPingService::builtInPingServices();
        const auto containsEqual = [](const QList<std::shared_ptr<VLPingService>> &list, const VLPingService &service) {
            return std::any_of(list.cbegin(), list.cend(),
                               [&service](const auto &listed) { return listed->isEqual(service); });
        };
        // The library also takes a removed service out of every feed that pings it.
        const QList<std::shared_ptr<VLPingService>> current = library->pingServices();
        // The loop runs over a copy of the list, because each removal changes the library's own.
        for (const auto &service : current) {
            if (!containsEqual(builtIn, *service))
                library->removePingService(service);
        }
        for (const auto &service : builtIn) {
            // The library is asked again on each pass, so a service added a moment ago already
            // counts as present.
            if (!containsEqual(library->pingServices(), *service))
                library->addPingService(service);
        }
        // Earlier actions may concern services that have just been removed, so the history is
        // emptied as it is after a removal.
        if (VLUndoManager *undoManager = VLLibraryManager::undoManager())
            undoManager->removeAllActions();
        self->reload();
    });
}

// --- Default folders

void VLServerController::chooseFeedsPath()
{
    chooseDefaultPath(DefaultPath::Feeds);
}

void VLServerController::chooseEnclosuresPath()
{
    chooseDefaultPath(DefaultPath::Enclosures);
}

void VLServerController::chooseImagesPath()
{
    chooseDefaultPath(DefaultPath::Images);
}

namespace {

// 0 stands for feeds, 1 for enclosures and any other value for images. Callers pass int(which), so
// the numbers have to agree with the order of DefaultPath and with the setter below.
QString serverDefaultPath(const VLServer &server, int which)
{
    switch (which) {
    case 0:
        return server.defaultFeedsPath();
    case 1:
        return server.defaultEnclosuresPath();
    default:
        return server.defaultImagesPath();
    }
}

void setServerDefaultPath(VLServer &server, int which, const QString &path)
{
    switch (which) {
    case 0:
        server.setDefaultFeedsPath(path);
        break;
    case 1:
        server.setDefaultEnclosuresPath(path);
        break;
    default:
        server.setDefaultImagesPath(path);
        break;
    }
}

} // namespace

// The edit is committed first, so the folder is chosen against the record's current settings. A
// local-folder record is also a VLServer, so it has to be tested first or it would end up in the
// remote browser. Other kinds of record have no default folders, and nothing opens.
void VLServerController::chooseDefaultPath(DefaultPath which)
{
    if (!commitEditing())
        return;
    if (const auto fileServer = std::dynamic_pointer_cast<VLFileServer>(m_selectedServer))
        chooseDefaultPathOnDiskForServer(fileServer, which);
    else if (const auto server = std::dynamic_pointer_cast<VLServer>(m_selectedServer))
        chooseDefaultPathForServer(server, which);
}

void VLServerController::chooseDefaultPathForServer(const std::shared_ptr<VLServer> &server, DefaultPath which)
{
    // Built on first use and kept, so its options are set just once: existing or newly created
    // folders at or below the site root, no files.
    if (!m_serverBrowser) {
        m_serverBrowser = new VLServerBrowserController(this);
        m_serverBrowser->setCanChooseFiles(false);
        m_serverBrowser->setCanChooseFolders(true);
        m_serverBrowser->setCanBrowseBelowServerPath(false);
        m_serverBrowser->setCanCreateFolders(true);
    }
    QPointer<VLServerController> self(this);
    // The path is stored in the server the sheet was opened for, even if the selection has changed
    // meanwhile, while the fields are refilled from whichever record is selected now. A result of
    // 1 means the user chose.
    m_serverBrowser->showBrowserSheetForServer(
        server, serverDefaultPath(*server, int(which)), this, [self, server, which](int result) {
            if (!self || result != 1)
                return;
            setServerDefaultPath(*server, int(which), self->m_serverBrowser->selectedPath());
            self->updateFileLocationFields();
        });
}

void VLServerController::chooseDefaultPathOnDiskForServer(const std::shared_ptr<VLFileServer> &server,
                                                          DefaultPath which)
{
    const QString siteFolder = server->path();
    // An empty path is tested separately, since there would be no folder to start in or to measure
    // the choice against.
    if (siteFolder.isEmpty() || !QFileInfo::exists(siteFolder)) {
        VLAlert{tr("Cannot browse the server path because the site folder does not exist."),
                tr("The site folder at \"%1\" cannot be found. Choose a site folder and try again.").arg(siteFolder),
                {tr("OK")}}
            .runModal();
        return;
    }
    auto *dialog = new QFileDialog(this);
    // open() below returns at once, so the dialog has to outlive this method and delete itself
    // when it closes.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Our own dialog: it reports every folder the user enters, which keeps the choice inside the site.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    // The stored path is joined to the site folder: "/srv/www" and "media" give "/srv/www/media".
    // If that is not an existing folder, the dialog starts at the site folder instead.
    const QString current = QDir(siteFolder).filePath(serverDefaultPath(*server, int(which)));
    dialog->setDirectory(QFileInfo(current).isDir() ? current : siteFolder);
    dialog->setWindowModality(Qt::WindowModal);
    m_localFolderDialog = dialog;
    connect(dialog, &QFileDialog::directoryEntered, this,
            [this, siteFolder](const QString &directory) { localFolderDirectoryEntered(siteFolder, directory); });
    QPointer<VLServerController> self(this);
    connect(dialog, &QFileDialog::fileSelected, this, [self, server, siteFolder, which](const QString &chosen) {
        if (!self)
            return;
        // A folder can be picked without being entered, so the check made while browsing is not
        // enough. A refused choice leaves the stored path as it was.
        if (!isFolderInsideSiteFolder(chosen, siteFolder)) {
            self->localFolderDirectoryEntered(siteFolder, chosen);
            return;
        }
        // Cuts the site folder off the front: "/srv/www/media" with the site "/srv/www" leaves
        // "/media", then "media". The site folder itself gives an empty path. With "/" as the site
        // the cut already takes the slash, which is why the next step tests for one.
        QString relative = QDir::cleanPath(chosen).mid(QDir::cleanPath(siteFolder).size());
        if (relative.startsWith(u'/'))
            relative.remove(0, 1);
        setServerDefaultPath(*server, int(which), relative);
        self->updateFileLocationFields();
    });
    dialog->open();
}

// Folders inside the site pass silently. Any other brings up the alert and then returns the dialog
// to the site folder, which itself passes this check, so the correction cannot set off a second
// alert.
void VLServerController::localFolderDirectoryEntered(const QString &siteFolder, const QString &directory)
{
    if (isFolderInsideSiteFolder(directory, siteFolder))
        return;
    VLAlert{tr("You cannot choose a folder that is not a subfolder of the web site folder."),
            tr("The web site is currently served from %1. You cannot choose a folder that is not a subfolder of "
               "this folder.")
                .arg(siteFolder),
            {tr("OK")}}
        .runModal();
    // Tested after the alert, because the folder dialog may have closed while that was showing.
    if (m_localFolderDialog)
        m_localFolderDialog->setDirectory(siteFolder);
}
