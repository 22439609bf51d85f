/*
 * Lets the user walk through a server's folders and pick one, as a modal dialog or a sheet.
 * m_state holds the folders, the history and the current position, m_connection does the remote
 * work, and the widgets are redrawn from the state. A navigation step updates the state, shows
 * what is known and, if needed, requests a listing; the answer returns through ConnectionDelegate,
 * fills the state and redraws. m_transferInProgress is set around each request and locks the
 * controls that must wait. Choose, Cancel, closing and connection errors all end in endBrowsing,
 * which stops the connection, saves the geometry and reports the result once.
 */
#include "VLServerBrowserController.h"

#include "controls/VLTableView.h"
#include "model/VLStringFileNames.h"
#include "platform/VLAlert.h"
#include "platform/VLUserDefaults.h"
#include "publishing/VLPublishJobNotifications.h"
#include "servers/VLServer.h"
#include "servers/VLServerConnection.h"
#include "servers/VLServerFile.h"
#include "servers/ui/VLServerFilesProxyModel.h"
#include "servers/ui/VLServerFilesTableModel.h"
#include "servers/ui/VLServerIcons.h"
#include "servers/ui/VLServerPasswordPanel.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString BrowserSortKeyName = QStringLiteral("displayName");
const QString BrowserSortKeySize = QStringLiteral("fileSize");
const QString BrowserSortKeyDate = QStringLiteral("dateModified");

// The inverse of browserColumnForSortKey; a new sortable column needs an entry in both, or it is
// saved as a sort by name.
QString browserSortKeyForColumn(int column)
{
    switch (column) {
    case VLServerFilesTableModel::SizeColumn:
        return BrowserSortKeySize;
    case VLServerFilesTableModel::DateColumn:
        return BrowserSortKeyDate;
    default:
        return BrowserSortKeyName;
    }
}

// An unknown or empty key falls back to the name column, so a damaged setting still gives a usable
// order.
int browserColumnForSortKey(const QString &key)
{
    if (key == BrowserSortKeySize)
        return VLServerFilesTableModel::SizeColumn;
    if (key == BrowserSortKeyDate)
        return VLServerFilesTableModel::DateColumn;
    return VLServerFilesTableModel::NameColumn;
}

} // namespace

const QString VLServerBrowserController::SortDescriptorsDefaultsKey =
    QStringLiteral("VLServerBrowserTableSortDescriptors");
const QString VLServerBrowserController::FrameDefaultsKey = QStringLiteral("Server Browser");

// Hands the connection's messages to the browser; the connection holds its delegate weakly.
class VLServerBrowserController::ConnectionDelegate : public VLServerConnectionDelegate
{
public:
    // Holds a plain reference, so the browser must detach this object from the connection before
    // it is destroyed.
    explicit ConnectionDelegate(VLServerBrowserController &browser) : m_browser(browser) {}

    void connectionDidOpen(VLServerConnection &) override { m_browser.connectionDidOpen(); }
    void connectionDidEncounterError(VLServerConnection &, const VLError &error) override
    {
        m_browser.connectionDidEncounterError(error);
    }
    void connectionDidRetrieveFileList(VLServerConnection &, const VLRemoteFileList &list,
                                       const QString &path) override
    {
        m_browser.connectionDidRetrieveFileList(list, path);
    }
    // The downloaded data is not used here; a finished download, a finished upload and a cancel
    // are all treated as the end of the transfer.
    void connectionDidFinishDownloadingData(VLServerConnection &, const QByteArray &) override
    {
        m_browser.connectionDidEndTransfer();
    }
    void connectionDidFinishUploading(VLServerConnection &) override { m_browser.connectionDidEndTransfer(); }
    void connectionDidCancel(VLServerConnection &) override { m_browser.connectionDidEndTransfer(); }

private:
    VLServerBrowserController &m_browser;
};

// Asks for the new folder's name. Create is offered only for a name a folder can have; a name the current
// folder already holds (ignoring case) is refused with an alert and the prompt stays open.
class VLServerBrowserController::NewFolderPanel : public QDialog
{
public:
    explicit NewFolderPanel(VLServerBrowserController &browser)
        : QDialog(&browser), m_browser(browser), m_nameField(new QLineEdit(this))
    {
        setWindowTitle(tr("New Folder"));
        setWindowModality(Qt::ApplicationModal);
        auto *buttons = new QDialogButtonBox(this);
        m_createButton = buttons->addButton(tr("Create"), QDialogButtonBox::AcceptRole);
        buttons->addButton(QDialogButtonBox::Cancel);
        connect(buttons, &QDialogButtonBox::accepted, this, &NewFolderPanel::accept);
        connect(buttons, &QDialogButtonBox::rejected, this, &NewFolderPanel::reject);
        // A slash would split the name into two path components, so it disables Create just as an
        // empty name does.
        connect(m_nameField, &QLineEdit::textChanged, this, [this](const QString &name) {
            m_createButton->setEnabled(!name.isEmpty() && !name.contains(u'/'));
        });
        auto *label = new QLabel(tr("Name of new folder:"), this);
        auto *layout = new QVBoxLayout(this);
        layout->addWidget(label);
        layout->addWidget(m_nameField);
        layout->addWidget(buttons);
    }

    QLineEdit *nameField() const { return m_nameField; }
    QPushButton *createButton() const { return m_createButton; }

    void accept() override
    {
        const QString name = m_nameField->text();
        // The same test as for the button, for calls to accept that do not come through it.
        if (name.isEmpty() || name.contains(u'/'))
            return;
        // The comparison is made against the folder as last listed, so "Images" is refused where
        // "images" exists, whether that is a file or a folder.
        if (const auto existing = m_browser.m_state.entryNamedIgnoringCase(name)) {
            VLAlert{existing->isDirectory() ? tr("A folder with that name already exists.")
                                            : tr("A file with that name already exists."),
                    tr("Enter a different name for the folder and try again."),
                    {tr("OK")}}
                .runModal();
            // Returning without the base class's accept keeps the prompt's loop running, with the
            // name still in the field.
            return;
        }
        QDialog::accept();
    }

private:
    VLServerBrowserController &m_browser;
    QLineEdit *m_nameField;
    QPushButton *m_createButton = nullptr;
};

VLServerBrowserController::VLServerBrowserController(QWidget *parent)
    : QDialog(parent), m_connectionDelegate(std::make_shared<ConnectionDelegate>(*this)),
      m_filesModel(new VLServerFilesTableModel(this)), m_proxyModel(new VLServerFilesProxyModel(this)),
      m_filesTable(new VLTableView(this)), m_pathPopup(new QComboBox(this)), m_searchField(new QLineEdit(this)),
      m_backButton(new QToolButton(this)), m_forwardButton(new QToolButton(this)),
      m_parentButton(new QToolButton(this)), m_newFolderButton(new QPushButton(tr("New Folder..."), this)),
      m_chooseButton(new QPushButton(tr("Choose"), this)), m_statusLabel(new QLabel(this)),
      m_progress(new QProgressBar(this))
{
    resize(560, 420);
    // The test asks m_state at the time of each call, so a change in what may be chosen needs no
    // new function here.
    m_filesModel->setChoosableTest([this](const VLServerFile &file) { return m_state.isChoosable(file); });
    m_proxyModel->setSourceModel(m_filesModel);
    // The view shows the proxy's sorted and filtered rows. A row number taken from the table must
    // therefore go through mapToSource before it is used with m_filesModel.
    m_filesTable->setModel(m_proxyModel);
    m_filesTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_filesTable->setSelectionMode(QAbstractItemView::SingleSelection);
    m_filesTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_filesTable->setIconSize(QSize(16, 16));
    m_filesTable->verticalHeader()->hide();
    m_filesTable->horizontalHeader()->setStretchLastSection(true);
    m_filesTable->setColumnWidth(VLServerFilesTableModel::NameColumn, 280);
    m_filesTable->setSortingEnabled(true);
    m_filesTable->setShowGrid(false);

    m_backButton->setArrowType(Qt::LeftArrow);
    m_backButton->setToolTip(tr("Back"));
    m_forwardButton->setArrowType(Qt::RightArrow);
    m_forwardButton->setToolTip(tr("Forward"));
    m_parentButton->setArrowType(Qt::UpArrow);
    m_parentButton->setToolTip(tr("Enclosing Folder"));
    m_searchField->setPlaceholderText(tr("Search"));
    m_searchField->setClearButtonEnabled(true);
    m_pathPopup->setIconSize(QSize(16, 16));
    m_pathPopup->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_statusLabel->setTextFormat(Qt::PlainText);
    // A range of 0 to 0 makes the bar a busy indicator without a percentage.
    m_progress->setRange(0, 0);
    m_progress->setMaximumWidth(120);
    m_progress->hide();
    m_chooseButton->setDefault(true);
    auto *cancelButton = new QPushButton(tr("Cancel"), this);

    auto *navigation = new QHBoxLayout;
    navigation->addWidget(m_backButton);
    navigation->addWidget(m_forwardButton);
    navigation->addWidget(m_parentButton);
    navigation->addWidget(m_pathPopup, 1);
    navigation->addWidget(m_searchField);
    auto *status = new QHBoxLayout;
    status->addWidget(m_progress);
    status->addWidget(m_statusLabel, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_newFolderButton);
    buttons->addStretch();
    buttons->addWidget(cancelButton);
    buttons->addWidget(m_chooseButton);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(navigation);
    layout->addWidget(m_filesTable, 1);
    layout->addLayout(status);
    layout->addLayout(buttons);
    // Creating folders has to be switched on through setCanCreateFolders.
    m_newFolderButton->hide();

    // The order is restored before sortIndicatorChanged is connected below, so that restoring does
    // not save the setting again.
    restoreSortOrder();
    // Without a saved geometry the byte array is empty, restoreGeometry changes nothing and the
    // size set above stays.
    restoreGeometry(VLUserDefaults::standardUserDefaults().objectForKey(FrameDefaultsKey).toByteArray());
    connect(m_filesTable->horizontalHeader(), &QHeaderView::sortIndicatorChanged, this,
            &VLServerBrowserController::saveSortOrder);
    connect(m_filesTable, &QAbstractItemView::doubleClicked, this, &VLServerBrowserController::rowDoubleClicked);
    // The search filters the rows already listed, in the proxy; no request goes to the server.
    connect(m_searchField, &QLineEdit::textChanged, m_proxyModel, &VLServerFilesProxyModel::setSearchText);
    connect(m_pathPopup, &QComboBox::activated, this, &VLServerBrowserController::choosePathPopupIndex);
    connect(m_backButton, &QToolButton::clicked, this, &VLServerBrowserController::goBack);
    connect(m_forwardButton, &QToolButton::clicked, this, &VLServerBrowserController::goForward);
    connect(m_parentButton, &QToolButton::clicked, this, &VLServerBrowserController::showParent);
    connect(m_newFolderButton, &QPushButton::clicked, this, &VLServerBrowserController::newFolder);
    connect(m_chooseButton, &QPushButton::clicked, this, &VLServerBrowserController::choose);
    connect(cancelButton, &QPushButton::clicked, this, &VLServerBrowserController::cancel);
    updateControls();
}

VLServerBrowserController::~VLServerBrowserController()
{
    // The connection may live on in other hands; without its delegate it can no longer call into
    // this browser.
    if (m_connection)
        m_connection->setDelegate({});
}

void VLServerBrowserController::setCanCreateFolders(bool can)
{
    m_state.canCreateFolders = can;
    m_newFolderButton->setVisible(can);
}

QDialog *VLServerBrowserController::newFolderPanel()
{
    // The prompt is made once and reused; as its parent, the browser deletes it.
    if (!m_newFolderPanel)
        m_newFolderPanel = new NewFolderPanel(*this);
    return m_newFolderPanel;
}

// --- Sort order

void VLServerBrowserController::restoreSortOrder()
{
    VLUserDefaults &defaults = VLUserDefaults::standardUserDefaults();
    // Missing or malformed text parses to an empty array, which the next step replaces with the
    // default order.
    QJsonArray descriptors =
        QJsonDocument::fromJson(defaults.stringForKey(SortDescriptorsDefaultsKey).toUtf8()).array();
    if (descriptors.isEmpty()) {
        descriptors.append(QJsonObject{{QStringLiteral("key"), BrowserSortKeyName}, {QStringLiteral("ascending"), true}});
        defaults.setObject(QString::fromUtf8(QJsonDocument(descriptors).toJson(QJsonDocument::Compact)),
                           SortDescriptorsDefaultsKey);
    }
    // Only the first descriptor is used. For example, [{"key":"fileSize","ascending":false}] sorts
    // by the size column in descending order, and a missing "ascending" counts as true.
    const QJsonObject first = descriptors.first().toObject();
    m_filesTable->sortByColumn(browserColumnForSortKey(first.value(QStringLiteral("key")).toString()),
                               first.value(QStringLiteral("ascending")).toBool(true) ? Qt::AscendingOrder
                                                                                     : Qt::DescendingOrder);
}

void VLServerBrowserController::saveSortOrder(int column, Qt::SortOrder order)
{
    const QJsonObject descriptor{{QStringLiteral("key"), browserSortKeyForColumn(column)},
                                 {QStringLiteral("ascending"), order == Qt::AscendingOrder}};
    // The array form is kept with a single entry, as restoreSortOrder reads an array and takes its
    // first element.
    VLUserDefaults::standardUserDefaults().setObject(
        QString::fromUtf8(QJsonDocument(QJsonArray{descriptor}).toJson(QJsonDocument::Compact)),
        SortDescriptorsDefaultsKey);
}

// --- Showing

void VLServerBrowserController::runStartAlert(const VLError &error)
{
    // The heading comes from the error's user info and the body from its description. Each falls
    // back to a general text on its own, so an error that carries neither still gives a full
    // alert.
    QString message = error.userInfo().value(VLPublishJobErrorMessage).toString();
    if (message.isEmpty())
        message = tr("Couldn't connect to the server.");
    QString text = error.localizedDescription();
    if (text.isEmpty())
        text = tr("An error occurred when trying to connect to the server. Check your network connection and the "
                  "server's settings.");
    VLAlert{message, text, {tr("OK")}}.runModal();
}

bool VLServerBrowserController::setupPanelWithServer(const std::shared_ptr<VLServer> &server,
                                                     const QString &initialPath)
{
    // Clearing the field also resets the proxy's filter, so a search from an earlier showing
    // cannot hide rows in this one.
    m_searchField->clear();
    m_state.beginWithServer(server);
    m_basePath = initialPath;

    // A missing password is asked for before anything is connected. Declining returns false
    // without an alert, since the user made that choice.
    if (server->isPasswordRequired() && server->password().isEmpty()) {
        if (!m_serverPasswordPanel)
            m_serverPasswordPanel = new VLServerPasswordPanel(this);
        if (!m_serverPasswordPanel->showPanelWithServer(server))
            return false;
    }

    const QString startPath = m_state.startPathForInitialPath(initialPath);
    setWindowTitle(server->name());
    // This gives the state its folder chain ahead of the first listing, so the path pop-up can be
    // drawn while the connection is still being made.
    m_state.rebuildParentFoldersForPath(startPath);
    setBusy(tr("Connecting to server..."));
    showCurrentFolder();

    // A connection left from an earlier showing is detached first, so that its late messages are
    // not taken for answers of the new one.
    if (m_connection)
        m_connection->setDelegate({});
    m_connection = VLServerConnection::initWithServer(server);
    VLError error;
    // No request has filled in the error at this point, so the alert relies on the fallback texts.
    if (!m_connection) {
        setIdle({});
        runStartAlert(error);
        return false;
    }
    m_connection->setDelegate(m_connectionDelegate);
    m_state.setHasConnection(true);
    // False means that the listing could not be started. Later failures arrive through
    // connectionDidEncounterError instead.
    if (!m_connection->listFilesAtPath(startPath, &error)) {
        setIdle({});
        m_connection.reset();
        m_state.setHasConnection(false);
        runStartAlert(error);
        return false;
    }
    // setBusy changes the status line only; the flag has to be set separately, and updateControls
    // then locks the controls that depend on it.
    m_transferInProgress = true;
    updateControls();
    return true;
}

bool VLServerBrowserController::showBrowserPanelForServer(const std::shared_ptr<VLServer> &server,
                                                          const QString &initialPath)
{
    m_workingAsSheet = false;
    // Drops a handler left from a sheet, because endBrowsing calls whatever is stored; here the
    // return value carries the result.
    m_completionHandler = nullptr;
    if (!setupPanelWithServer(server, initialPath))
        return false;
    setWindowModality(Qt::ApplicationModal);
    // The new-folder prompt runs a modal loop of its own; its end never ends this one.
    return exec() == QDialog::Accepted;
}

void VLServerBrowserController::showBrowserSheetForServer(const std::shared_ptr<VLServer> &server,
                                                          const QString &initialPath, QWidget *parentWindow,
                                                          std::function<void(int)> completionHandler)
{
    m_workingAsSheet = true;
    // If the setup fails, the sheet is not shown and the handler is neither stored nor called.
    if (!setupPanelWithServer(server, initialPath))
        return;
    m_completionHandler = std::move(completionHandler);
    // setParent replaces the window flags, so the present ones are passed along with Sheet. It
    // also hides the widget, which open below shows again.
    if (parentWindow && parentWindow != parentWidget())
        setParent(parentWindow, windowFlags() | Qt::Sheet);
    setWindowModality(Qt::WindowModal);
    open();
}

void VLServerBrowserController::endBrowsing(int result)
{
    // Stops a running transfer before the dialog closes, so the server is not kept busy for a
    // result nobody will see.
    if (m_connection)
        m_connection->cancel();
    VLUserDefaults::standardUserDefaults().setObject(saveGeometry(), FrameDefaultsKey);
    done(result);
    // The handler runs after done, when the dialog has already closed. It is taken out of the
    // member before the call, so it runs once, and a handler that shows the browser again can
    // store a new one without losing it.
    if (m_completionHandler)
        std::exchange(m_completionHandler, nullptr)(result);
}

void VLServerBrowserController::choose()
{
    endBrowsing(QDialog::Accepted);
}

void VLServerBrowserController::cancel()
{
    endBrowsing(QDialog::Rejected);
}

void VLServerBrowserController::reject()
{
    // QDialog calls reject for Escape. Passing it on to cancel makes that route stop the
    // connection, save the geometry and call the handler too.
    cancel();
}

void VLServerBrowserController::closeEvent(QCloseEvent *event)
{
    // The event is ignored because endBrowsing closes the dialog itself, with a result code.
    event->ignore();
    cancel();
}

QString VLServerBrowserController::selectedPath() const
{
    std::shared_ptr<VLServerFile> selected;
    // At most one row is selected, given the table's single-selection mode. With none, the state
    // receives a null file and decides which path to return.
    const QModelIndexList rows = m_filesTable->selectionModel()->selectedRows();
    if (!rows.isEmpty())
        selected = m_filesModel->fileAtRow(m_proxyModel->mapToSource(rows.first()).row());
    return m_state.selectedPath(selected);
}

// --- Navigation

void VLServerBrowserController::changeToFolder(const std::shared_ptr<VLServerFile> &folder)
{
    // A null folder is ignored, so callers may pass on what the history returns without checking
    // it. Going to the current folder is no step either.
    if (!folder || folder == m_state.currentFolder())
        return;
    m_searchField->clear();
    // The result tells whether the folder's contents must still be fetched.
    const bool mustList = m_state.setCurrentFolder(folder);
    // The earlier transfer is stopped before the new status is set. A cancel message that arrives
    // during this call sets the idle state, which would otherwise wipe out the busy state set
    // below.
    if (m_connection)
        m_connection->cancel();
    showCurrentFolder();
    // The contents are already known: the rows drawn just above are final and no request is made.
    if (!mustList) {
        setIdle(itemsStatus());
        return;
    }
    setBusy(tr("Fetching file list..."));
    m_transferInProgress = true;
    VLError error;
    if (m_connection)
        m_connection->listFilesAtPath(folder->path(), &error);
    updateControls();
}

void VLServerBrowserController::showParent()
{
    if (m_state.canShowParent())
        changeToFolder(m_state.parentFolder());
}

void VLServerBrowserController::goBack()
{
    changeToFolder(m_state.backFolder());
}

void VLServerBrowserController::goForward()
{
    changeToFolder(m_state.forwardFolder());
}

void VLServerBrowserController::choosePathPopupIndex(int index)
{
    const auto &folders = m_state.parentFolders();
    if (index < 0 || index >= folders.size())
        return;
    // A copy of the shared pointer keeps the folder alive even if the state rebuilds its list of
    // parents during the change.
    const std::shared_ptr<VLServerFile> folder = folders.at(index);
    VLError error;
    if (!m_state.validateCurrentFolder(folder, &error)) {
        VLAlert{error.localizedDescription(), {}, {tr("OK")}}.runModal();
        // The pop-up already shows the refused choice; row 0 is the current folder, so this puts
        // it back.
        m_pathPopup->setCurrentIndex(0);
        return;
    }
    changeToFolder(folder);
}

void VLServerBrowserController::rowDoubleClicked(const QModelIndex &proxyIndex)
{
    if (!proxyIndex.isValid())
        return;
    const auto file = m_filesModel->fileAtRow(m_proxyModel->mapToSource(proxyIndex).row());
    // A link is opened like a folder, as its target may be one. A double click on a plain file
    // does nothing.
    if (file && (file->isDirectory() || file->isLink()))
        changeToFolder(file);
}

void VLServerBrowserController::newFolder()
{
    // The cast is valid because newFolderPanel stores nothing but a NewFolderPanel in this member.
    auto *panel = static_cast<NewFolderPanel *>(newFolderPanel());
    panel->nameField()->setText(tr("Untitled Folder"));
    panel->nameField()->selectAll();
    panel->nameField()->setFocus();
    // The current folder is tested after the prompt, as its path is needed for the new one.
    if (panel->exec() != QDialog::Accepted || !m_state.currentFolder())
        return;
    const QString path =
        VLString::stringByAppendingPathComponents(m_state.currentFolder()->path(), {panel->nameField()->text()});
    // The busy state is set before the request, so messages that arrive during the call find it in
    // place and can end it.
    setBusy(tr("Creating folder..."));
    m_transferInProgress = true;
    updateControls();
    VLError error;
    // Every connection lists a folder it made: the new, empty folder then becomes the current one.
    if (!m_connection || !m_connection->createDirectoryAtPath(path, &error)) {
        setIdle({});
        runStartAlert(error);
    }
}

// --- Display

QString VLServerBrowserController::statusMessage() const
{
    return m_statusLabel->text();
}

QString VLServerBrowserController::itemsStatus() const
{
    const auto &folder = m_state.currentFolder();
    // Counts the whole folder, not the rows that a search leaves visible. Without a folder the
    // count is 0.
    return tr("%1 items").arg(folder ? folder->files().size() : 0);
}

void VLServerBrowserController::setBusy(const QString &status)
{
    m_statusLabel->setText(status);
    m_progress->show();
}

void VLServerBrowserController::setIdle(const QString &status)
{
    // The flag is cleared first because updateControls reads it to unlock the buttons.
    m_transferInProgress = false;
    m_statusLabel->setText(status);
    m_progress->hide();
    updateControls();
}

void VLServerBrowserController::showCurrentFolder()
{
    const auto &folder = m_state.currentFolder();
    m_filesModel->setFiles(folder ? folder->files() : QList<std::shared_ptr<VLServerFile>>());
    // Clearing and refilling emits no activated signal, so redrawing the pop-up does not start a
    // navigation.
    m_pathPopup->clear();
    // The items keep the order of parentFolders, which choosePathPopupIndex relies on when it uses
    // the item's index in that list.
    for (const auto &parent : m_state.parentFolders())
        m_pathPopup->addItem(VLServerIcons::iconForServerFile(*parent), parent->displayName());
    m_pathPopup->setCurrentIndex(0);
    updateControls();
}

void VLServerBrowserController::updateControls()
{
    // Back and Forward stay usable during a transfer, since changeToFolder cancels the running
    // one. The parent, new folder and choose buttons wait until it ends.
    m_backButton->setEnabled(m_state.canGoBack());
    m_forwardButton->setEnabled(m_state.canGoForward());
    m_parentButton->setEnabled(m_state.canShowParent() && !m_transferInProgress);
    m_newFolderButton->setEnabled(!m_transferInProgress);
    m_chooseButton->setEnabled(!m_transferInProgress);
}

// --- Connection messages

void VLServerBrowserController::connectionDidOpen()
{
    m_transferInProgress = true;
    if (m_connection) {
        // The home folder is taken over as soon as the connection is open, ahead of the first
        // listing.
        m_state.setConnectionHomeDirectory(m_connection->homeDirectory());
        // In other modes the status text set by the request, such as the one for creating a
        // folder, stays.
        if (m_connection->connectionMode() == VLServerConnection::ListingMode)
            setBusy(tr("Fetching file list..."));
    }
    updateControls();
}

void VLServerBrowserController::connectionDidEncounterError(const VLError &error)
{
    // The order is idle, close, alert. The modal alert comes last, so the dialog has closed and
    // the completion handler has run before the user has to answer it.
    setIdle({});
    // Any error ends the browse: the caller stores nothing.
    endBrowsing(QDialog::Rejected);
    VLAlert{tr("An error occurred while communicating with the server:"), error.localizedDescription(), {tr("OK")}}
        .runModal();
}

void VLServerBrowserController::connectionDidRetrieveFileList(const VLRemoteFileList &list, const QString &path)
{
    if (m_connection)
        m_state.setConnectionHomeDirectory(m_connection->homeDirectory());
    // The state must take in the list first: the table, the pop-up and the item count below are
    // all read from it.
    m_state.didRetrieveFileList(list, path);
    showCurrentFolder();
    setIdle(itemsStatus());
}

void VLServerBrowserController::connectionDidEndTransfer()
{
    // The status line is emptied rather than given a count, since these endings bring no new list.
    setIdle({});
}
