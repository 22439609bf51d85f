#pragma once

#include "controls/VLTableViewDelegate.h"
#include "servers/ui/VLServerBrowserController.h"

#include <QFileDialog>
#include <QPointer>
#include <QWidget>

#include <memory>

class QButtonGroup;
class QLineEdit;
class QPushButton;
class QSplitter;
class QStackedWidget;
class QTabWidget;
class QToolButton;
class VLActionButton;
class VLAmazonS3ServerController;
class VLFTPServerController;
class VLFileServer;
class VLFileServerController;
class VLLibrary;
class VLMobileMeServerController;
class VLPingServerController;
class VLServer;
class VLServerDisplay;
class VLServerListModel;
class VLServerObjectController;
class VLTableView;
class VLWebDAVServerController;
class VLWeblogServerController;

// The Servers window: one list of the library's publishing servers, ping services and blogs, and beside it
// the selected record's editor and, for publishing servers, its default folders. Records are added,
// duplicated and removed here. One shared window for the rest of the process. Main thread.
class VLServerController : public QWidget, private VLTableViewDelegate
{
    Q_OBJECT

public:
    static VLServerController &sharedController();
    ~VLServerController() override;

    // Selects the record (when listed) and shows the window.
    void showWindowToEditServer(const std::shared_ptr<VLServerDisplay> &record);

    const std::shared_ptr<VLServerDisplay> &selectedServer() const { return m_selectedServer; }
    void setSelectedServer(const std::shared_ptr<VLServerDisplay> &record);
    // Finishes the editing of the selected record: an untouched one leaves the library; otherwise its
    // editor decides. YES when the user may move on.
    bool commitEditing();

    // Actions.
    void addFTPServer();
    void addSFTPServer();
    void addFileServer();
    void addWebDAVServer();
    void addAmazonS3Server();
    void addWeblog();
    void addPingService();
    void duplicate();
    void remove();
    void resetPingServices();
    void switchViews(int tab);
    void chooseFeedsPath();
    void chooseEnclosuresPath();
    void chooseImagesPath();

    void reload();
    const VLServerListModel &listModel() const { return *m_listModel; }
    VLTableView *serversTable() const { return m_serversTable; }
    QTabWidget *tabView() const { return m_tabView; }
    QButtonGroup *tabSwitch() const { return m_tabSwitch; }
    VLActionButton *addButton() const { return m_addButton; }
    QPushButton *duplicateButton() const { return m_duplicateButton; }
    QSplitter *splitView() const { return m_splitter; }
    // The editor of the selected record's kind; none for no selection.
    VLServerObjectController *editorForRecord(const VLServerDisplay *record) const;
    // The page the first tab shows.
    QWidget *currentEditingView() const;
    VLServerBrowserController *serverBrowser() const { return m_serverBrowser; }
    // The folder dialog of a local default-folder choice while it is open, else none.
    QFileDialog *localFolderDialog() const { return m_localFolderDialog; }

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // Delete in the servers table removes the selected server.
    bool tableViewDeleteSelection(VLTableView *) override
    {
        remove();
        return true;
    }

    class SelectionModel;
    enum class DefaultPath { Feeds, Enclosures, Images };

    explicit VLServerController(QWidget *parent = nullptr);
    void buildWindow();
    QWidget *buildFileLocationsTab();
    void observeLibrary();
    void selectAddedServer(const std::shared_ptr<VLServerDisplay> &record);
    template <typename Record> void addRecord(const std::shared_ptr<Record> &record);
    void tableViewSelectionDidChange();
    void updateTabView();
    void updateFileLocationFields();
    void showRemoveSheetForServer(const std::shared_ptr<VLServer> &server);
    void showRemoveSheetForRecord(const std::shared_ptr<VLServerDisplay> &record);
    void removeServerEverywhere(const std::shared_ptr<VLServer> &server);
    void recordWasRemoved();
    void chooseDefaultPath(DefaultPath which);
    void chooseDefaultPathForServer(const std::shared_ptr<VLServer> &server, DefaultPath which);
    void chooseDefaultPathOnDiskForServer(const std::shared_ptr<VLFileServer> &server, DefaultPath which);
    void localFolderDirectoryEntered(const QString &siteFolder, const QString &directory);

    std::weak_ptr<VLLibrary> m_library;
    std::shared_ptr<VLServerDisplay> m_selectedServer;
    bool m_reloading = false;
    QList<qint64> m_libraryObservers;
    quint64 m_nameObserver = 0;

    VLServerListModel *m_listModel = nullptr;
    VLTableView *m_serversTable = nullptr;
    QSplitter *m_splitter = nullptr;
    QTabWidget *m_tabView = nullptr;
    QWidget *m_fileLocationsTab = nullptr;
    QStackedWidget *m_editingViews = nullptr;
    QWidget *m_blankView = nullptr;
    QButtonGroup *m_tabSwitch = nullptr;
    VLActionButton *m_addButton = nullptr;
    QPushButton *m_duplicateButton = nullptr;
    QLineEdit *m_feedsPathField = nullptr;
    QLineEdit *m_enclosuresPathField = nullptr;
    QLineEdit *m_imagesPathField = nullptr;

    VLFTPServerController *m_ftpController;
    VLMobileMeServerController *m_dotMacController;
    VLFileServerController *m_fileController;
    VLAmazonS3ServerController *m_amazonS3Controller;
    VLWebDAVServerController *m_webDAVController;
    VLWeblogServerController *m_weblogController;
    VLPingServerController *m_pingController;
    QPointer<VLServerBrowserController> m_serverBrowser;
    QPointer<QFileDialog> m_localFolderDialog;
};
