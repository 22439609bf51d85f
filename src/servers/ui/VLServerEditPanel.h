#pragma once

#include <QDialog>
#include <QPointer>

#include <functional>
#include <memory>

class QComboBox;
class QWidget;
class VLAmazonS3Server;
class VLAmazonS3ServerController;
class VLFTPServer;
class VLFTPServerController;
class VLFileServer;
class VLFileServerController;
class VLServer;
class VLServerObjectController;
class VLWebDAVServer;
class VLWebDAVServerController;

// The new-server sheet: the user picks a kind (FTP and its variants, local folder, Amazon S3, WebDAV),
// fills in the kind's fields, and Save adds the record to the library. One shared sheet; it keeps its
// last record between showings, so that a name the user typed carries over.
class VLServerEditPanel : public QDialog
{
    Q_OBJECT

public:
    // The kinds in the sheet's own numbering.
    enum Kind { FTPKind = 0, FileKind = 1, AmazonS3Kind = 2, WebDAVKind = 3 };

    static VLServerEditPanel &sharedPanel();

    // Shows the sheet on a fresh FTP record: window-modal on the window, or application-modal without one.
    // The handler gets 1 after Save (server() is then in the library) and 0 after Cancel.
    void showServerEditPanelModalForWindow(QWidget *window, std::function<void(int)> completionHandler);

    int newServerProtocol() const { return m_newServerProtocol; }
    // A fresh record of the kind (0 to 3); other numbers are only stored.
    void setNewServerProtocol(int kind);
    const std::shared_ptr<VLServer> &server() const { return m_server; }
    // Takes the record, carrying over the held record's name unless that was the default name, and shows
    // the record's editing view.
    void setServer(const std::shared_ptr<VLServer> &server);
    std::shared_ptr<VLFTPServer> FTPServer() const;
    std::shared_ptr<VLFileServer> fileServer() const;
    std::shared_ptr<VLAmazonS3Server> amazonS3Server() const;
    std::shared_ptr<VLWebDAVServer> webDAVServer() const;

    bool allowEmptyServers() const { return m_allowEmptyServers; }
    void setAllowEmptyServers(bool allow);
    // YES for an empty record while empty records are allowed; else the record's editor decides.
    bool commitEditing();
    // Swaps in the editing view of the record's kind; the window keeps its top and left edges and takes
    // the view's height.
    void updateServerView();

    void save();
    void cancel();
    void showHelp();
    void reject() override { cancel(); }

    VLServerObjectController *editorForServer() const;
    QComboBox *kindPopup() const { return m_kindPopup; }
    QWidget *editingArea() const { return m_editingArea; }

private:
    explicit VLServerEditPanel(QWidget *parent = nullptr);
    void finish(int result);

    int m_newServerProtocol = FTPKind;
    std::shared_ptr<VLServer> m_server;
    bool m_allowEmptyServers = false;
    std::function<void(int)> m_completionHandler;
    QComboBox *m_kindPopup;
    QWidget *m_editingArea;
    QWidget *m_currentView = nullptr;
    VLFTPServerController *m_ftpController;
    VLFileServerController *m_fileController;
    VLAmazonS3ServerController *m_amazonS3Controller;
    VLWebDAVServerController *m_webDAVController;
};
