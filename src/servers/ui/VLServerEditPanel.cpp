/*
 * Runs a sheet that makes one new server record of a chosen kind and adds it to the library on
 * Save. A change of kind replaces the pending record, and setting a record swaps in the editor
 * that fits its class and resizes the sheet to it. Save lets that editor check the input before
 * the record is added; Cancel adds nothing. Both then close the sheet and hand the result to the
 * completion handler given at showing.
 */
#include "VLServerEditPanel.h"

#include "model/VLLibrary.h"
#include "model/VLLibraryManager.h"
#include "platform/VLHelp.h"
#include "platform/VLUndoManager.h"
#include "servers/VLAmazonS3Server.h"
#include "servers/VLFTPServer.h"
#include "servers/VLFileServer.h"
#include "servers/VLWebDAVServer.h"
#include "servers/ui/VLAmazonS3ServerController.h"
#include "servers/ui/VLFTPServerController.h"
#include "servers/ui/VLFileServerController.h"
#include "servers/ui/VLWebDAVServerController.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

// The reference is good only while the panel lives. Once shown on a window the panel is that
// window's child, so fetch it anew for each use.
VLServerEditPanel &VLServerEditPanel::sharedPanel()
{
    // A sheet lives on its window while shown; should that window close first and take the sheet with it,
    // the next call makes a new one.
    static QPointer<VLServerEditPanel> panel;
    if (!panel)
        panel = new VLServerEditPanel;
    return *panel;
}

VLServerEditPanel::VLServerEditPanel(QWidget *parent)
    : QDialog(parent), m_kindPopup(new QComboBox(this)), m_editingArea(new QWidget(this)),
      m_ftpController(new VLFTPServerController(this)), m_fileController(new VLFileServerController(this)),
      m_amazonS3Controller(new VLAmazonS3ServerController(this)), m_webDAVController(new VLWebDAVServerController(this))
{
    setWindowTitle(tr("New Server"));
    // The row index arrives in setNewServerProtocol as the kind, so the order here must match the
    // kind constants, as must the anchors in showHelp.
    m_kindPopup->addItems({tr("FTP / SFTP"), tr("Local Folder"), tr("Amazon S3"), tr("WebDAV")});
    auto *kindRow = new QFormLayout;
    kindRow->addRow(tr("Server Type:"), m_kindPopup);
    auto *editingLayout = new QVBoxLayout(m_editingArea);
    editingLayout->setContentsMargins(0, 0, 0, 0);

    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(QDialogButtonBox::Help);
    buttons->addButton(QDialogButtonBox::Cancel);
    buttons->addButton(QDialogButtonBox::Save)->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &VLServerEditPanel::save);
    connect(buttons, &QDialogButtonBox::rejected, this, &VLServerEditPanel::cancel);
    connect(buttons, &QDialogButtonBox::helpRequested, this, &VLServerEditPanel::showHelp);
    connect(m_kindPopup, &QComboBox::activated, this, &VLServerEditPanel::setNewServerProtocol);

    auto *layout = new QVBoxLayout(this);
    // The layout must not dictate the window's size, as updateServerView sets the height itself
    // for each editor.
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    layout->addLayout(kindRow);
    layout->addWidget(m_editingArea);
    layout->addWidget(buttons);
    for (VLServerObjectController *editor : std::initializer_list<VLServerObjectController *>{
             m_ftpController, m_fileController, m_amazonS3Controller, m_webDAVController})
        editor->setWindow(this);
    // The sheet makes records: each is checked, even while still as new.
    setAllowEmptyServers(false);
    resize(480, 200);
}

void VLServerEditPanel::setAllowEmptyServers(bool allow)
{
    m_allowEmptyServers = allow;
    for (VLServerObjectController *editor : std::initializer_list<VLServerObjectController *>{
             m_ftpController, m_fileController, m_amazonS3Controller, m_webDAVController})
        editor->setAllowEmptyServers(allow);
}

void VLServerEditPanel::showServerEditPanelModalForWindow(QWidget *window, std::function<void(int)> completionHandler)
{
    // Each showing starts on a fresh FTP record, whatever kind was chosen last time.
    setNewServerProtocol(FTPKind);
    setServer(VLFTPServer::FTPServer());
    m_completionHandler = std::move(completionHandler);
    if (window) {
        // setParent hides a widget and resets its window flags, so it runs only for a new window
        // and passes the flags along again.
        if (window != parentWidget())
            setParent(window, windowFlags() | Qt::Sheet);
        setWindowModality(Qt::WindowModal);
        // open returns at once and the outcome comes through the handler; without a window, exec
        // below blocks until the panel closes.
        open();
        return;
    }
    setWindowModality(Qt::ApplicationModal);
    exec();
}

void VLServerEditPanel::setNewServerProtocol(int kind)
{
    m_newServerProtocol = kind;
    {
        const QSignalBlocker blocker(m_kindPopup);
        // A kind out of range clears the popup's selection, and the switch below then leaves the
        // present record in place.
        m_kindPopup->setCurrentIndex(kind >= FTPKind && kind <= WebDAVKind ? kind : -1);
    }
    switch (kind) {
    case FTPKind:
        setServer(VLFTPServer::FTPServer());
        break;
    case FileKind:
        setServer(VLFileServer::fileServer());
        break;
    case AmazonS3Kind:
        setServer(VLAmazonS3Server::amazonS3Server());
        break;
    case WebDAVKind:
        setServer(VLWebDAVServer::webDAVServer());
        break;
    default:
        break;
    }
}

// Example: with the name "Site" typed for an FTP record, choosing Amazon S3 makes a record with
// the default name, which is then renamed "Site". A name still at the default is not carried over.
void VLServerEditPanel::setServer(const std::shared_ptr<VLServer> &server)
{
    // A name the user typed survives a change of kind, and a new showing.
    if (m_server && server && m_server->name() != VLServer::defaultServerName()) {
        // Not an edit the user could undo: the record is not in the library yet.
        VLUndoManager *undoManager = VLLibraryManager::undoManager();
        if (undoManager)
            undoManager->disableUndoRegistration();
        server->setName(m_server->name());
        if (undoManager)
            undoManager->enableUndoRegistration();
    }
    m_server = server;
    updateServerView();
}

// Null when there is no record or it is of another class, so this and the three accessors below
// also serve as tests of the kind.
std::shared_ptr<VLFTPServer> VLServerEditPanel::FTPServer() const
{
    return std::dynamic_pointer_cast<VLFTPServer>(m_server);
}

std::shared_ptr<VLFileServer> VLServerEditPanel::fileServer() const
{
    return std::dynamic_pointer_cast<VLFileServer>(m_server);
}

std::shared_ptr<VLAmazonS3Server> VLServerEditPanel::amazonS3Server() const
{
    return std::dynamic_pointer_cast<VLAmazonS3Server>(m_server);
}

std::shared_ptr<VLWebDAVServer> VLServerEditPanel::webDAVServer() const
{
    return std::dynamic_pointer_cast<VLWebDAVServer>(m_server);
}

VLServerObjectController *VLServerEditPanel::editorForServer() const
{
    if (FTPServer())
        return m_ftpController;
    if (fileServer())
        return m_fileController;
    if (amazonS3Server())
        return m_amazonS3Controller;
    if (webDAVServer())
        return m_webDAVController;
    return nullptr;
}

void VLServerEditPanel::updateServerView()
{
    if (m_currentView) {
        m_editingArea->layout()->removeWidget(m_currentView);
        m_currentView->hide();
        m_currentView = nullptr;
    }
    if (!m_server)
        return;
    // Every editor is set, not just the matching one: those whose cast fails receive null instead
    // of keeping the previous record.
    m_ftpController->setServer(FTPServer());
    m_fileController->setServer(fileServer());
    m_amazonS3Controller->setServer(amazonS3Server());
    m_webDAVController->setServer(webDAVServer());
    VLServerObjectController *editor = editorForServer();
    if (!editor)
        return;
    m_currentView = editor->view();
    m_currentView->setParent(m_editingArea);
    m_editingArea->layout()->addWidget(m_currentView);
    // Reparenting has hidden the view, so it must be shown explicitly.
    m_currentView->show();

    // The window follows the view's height; its top and left edges stay where they are.
    const QPoint topLeft = pos();
    const int viewHeight = m_currentView->sizeHint().height();
    // The fixed height has to be set before the layout is activated, so that the size hint read
    // next includes it. If the view's hint drops from 300 to 180, the sheet becomes 120 shorter at
    // the same width.
    m_editingArea->setFixedHeight(viewHeight);
    layout()->activate();
    resize(width(), layout()->sizeHint().height());
    move(topLeft);
}

bool VLServerEditPanel::commitEditing()
{
    if (!m_server)
        return true;
    // The constructor turns this shortcut off, so an empty record goes to its editor unless a
    // caller allows empty ones again.
    if (m_allowEmptyServers && m_server->isEmpty())
        return true;
    VLServerObjectController *editor = editorForServer();
    return editor ? editor->commitEditing() : true;
}

void VLServerEditPanel::save()
{
    // When the editor refuses, the sheet stays open with the record still pending and the handler
    // uncalled.
    if (!commitEditing())
        return;
    if (const std::shared_ptr<VLLibrary> &library = VLLibraryManager::sharedManager().library())
        library->addServer(m_server);
    // This empties the whole undo stack, including steps from before the sheet was shown.
    if (VLUndoManager *undoManager = VLLibraryManager::undoManager())
        undoManager->removeAllActions();
    finish(QDialog::Accepted);
}

void VLServerEditPanel::cancel()
{
    finish(QDialog::Rejected);
}

void VLServerEditPanel::finish(int result)
{
    done(result);
    // The member is emptied before the call, so the handler runs once and may itself show the
    // panel again with a new handler, which would otherwise be wiped afterwards.
    if (m_completionHandler)
        std::exchange(m_completionHandler, nullptr)(result);
}

void VLServerEditPanel::showHelp()
{
    static const char *const anchors[] = {"ftp_server", "fileexport_server", "amazons3_server", "webdav_server"};
    // The range check guards the array index, since setNewServerProtocol stores any value it is
    // given.
    if (m_newServerProtocol >= FTPKind && m_newServerProtocol <= WebDAVKind)
        VLHelp::openHelpAnchor(QString::fromLatin1(anchors[m_newServerProtocol]));
}
