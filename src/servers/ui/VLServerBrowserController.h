#pragma once

#include "servers/VLServerBrowserState.h"

#include <QDialog>

#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QToolButton;
class VLError;
class VLServer;
class VLServerConnection;
class VLServerFilesProxyModel;
class VLServerFilesTableModel;
class VLServerPasswordPanel;
class VLTableView;

// Lets the user pick a folder (or, where allowed, a file) on a server by browsing its folders live over
// the server's connection. Each caller keeps its own browser, sets what may be chosen, shows it as a sheet
// on its window (or application-modal when that window is itself modal), and reads selectedPath() after a
// positive answer. Main thread.
class VLServerBrowserController : public QDialog
{
    Q_OBJECT

public:
    // User default holding the table's order: a JSON array of {"key", "ascending"} objects.
    static const QString SortDescriptorsDefaultsKey; // "VLServerBrowserTableSortDescriptors"
    // Where the window's frame is kept.
    static const QString FrameDefaultsKey; // "Server Browser"

    explicit VLServerBrowserController(QWidget *parent = nullptr);
    ~VLServerBrowserController() override;

    void setCanChooseFolders(bool can) { m_state.canChooseFolders = can; }
    void setCanChooseFiles(bool can) { m_state.canChooseFiles = can; }
    void setCanCreateFolders(bool can);
    void setCanBrowseBelowServerPath(bool can) { m_state.canBrowseBelowServerPath = can; }

    // Application-modal: YES when the user chose. NO when cancelled, when the password prompt was
    // cancelled or the browse could not start (with its alert), or when a connection error ended it.
    bool showBrowserPanelForServer(const std::shared_ptr<VLServer> &server, const QString &initialPath);
    // Window-modal on the window; the handler gets 1 (chosen) or 0 (cancelled or ended by an error). When
    // the browse cannot start, nothing is shown and the handler is never called.
    void showBrowserSheetForServer(const std::shared_ptr<VLServer> &server, const QString &initialPath,
                                   QWidget *parentWindow, std::function<void(int)> completionHandler);

    // The chosen path: the selected entry's (else the current folder's) path relative to the site root,
    // the absolute path outside it.
    QString selectedPath() const;

    // Actions.
    void choose();
    void cancel();
    void newFolder();
    void showParent();
    void goBack();
    void goForward();
    // A choice from the path pop-up: refused with an alert above the site root.
    void choosePathPopupIndex(int index);
    // A double click on a row: folders and links are opened, files do nothing.
    void rowDoubleClicked(const QModelIndex &proxyIndex);

    const VLServerBrowserState &state() const { return m_state; }
    QString statusMessage() const;
    bool transferInProgress() const { return m_transferInProgress; }
    VLTableView *filesTable() const { return m_filesTable; }
    VLServerFilesProxyModel *arrangedFiles() const { return m_proxyModel; }
    QComboBox *pathPopup() const { return m_pathPopup; }
    QLineEdit *searchField() const { return m_searchField; }
    QPushButton *chooseButton() const { return m_chooseButton; }
    QToolButton *parentButton() const { return m_parentButton; }
    QToolButton *backButton() const { return m_backButton; }
    QToolButton *forwardButton() const { return m_forwardButton; }
    QPushButton *newFolderButton() const { return m_newFolderButton; }
    // The new-folder prompt, for the name field and its Create button.
    QDialog *newFolderPanel();

    // Escape and the window's close button cancel.
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    class ConnectionDelegate;
    class NewFolderPanel;

    bool setupPanelWithServer(const std::shared_ptr<VLServer> &server, const QString &initialPath);
    void changeToFolder(const std::shared_ptr<VLServerFile> &folder);
    void endBrowsing(int result);
    void setBusy(const QString &status);
    void setIdle(const QString &status);
    void showCurrentFolder();
    void updateControls();
    void restoreSortOrder();
    void saveSortOrder(int column, Qt::SortOrder order);
    static void runStartAlert(const VLError &error);
    QString itemsStatus() const;

    void connectionDidOpen();
    void connectionDidEncounterError(const VLError &error);
    void connectionDidRetrieveFileList(const VLRemoteFileList &list, const QString &path);
    void connectionDidEndTransfer();

    VLServerBrowserState m_state;
    QString m_basePath;
    std::shared_ptr<VLServerConnection> m_connection;
    std::shared_ptr<ConnectionDelegate> m_connectionDelegate;
    bool m_transferInProgress = false;
    bool m_workingAsSheet = false;
    std::function<void(int)> m_completionHandler;
    VLServerPasswordPanel *m_serverPasswordPanel = nullptr;
    NewFolderPanel *m_newFolderPanel = nullptr;

    VLServerFilesTableModel *m_filesModel;
    VLServerFilesProxyModel *m_proxyModel;
    VLTableView *m_filesTable;
    QComboBox *m_pathPopup;
    QLineEdit *m_searchField;
    QToolButton *m_backButton;
    QToolButton *m_forwardButton;
    QToolButton *m_parentButton;
    QPushButton *m_newFolderButton;
    QPushButton *m_chooseButton;
    QLabel *m_statusLabel;
    QProgressBar *m_progress;
};
