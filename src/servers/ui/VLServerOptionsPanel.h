#pragma once

#include <QDialog>

#include <functional>
#include <memory>

class QDialogButtonBox;
class VLFTPServer;

// The common shape of the option sheets of FTP-family records: each showing loads copies of the record's
// values; Save writes them back and ends with 1, Cancel ends with 0 and leaves the record untouched. Shown
// window-modal on the editor's window, or application-modal when that window is itself modal.
class VLServerOptionsPanel : public QDialog
{
    Q_OBJECT

public:
    // Window-modal on the window; the handler (may be none) gets 1 after Save, 0 after Cancel.
    void showOptionsSheetForServer(const std::shared_ptr<VLFTPServer> &server, QWidget *parentWindow,
                                   std::function<void(int)> completionHandler);
    // Application-modal; YES when it ended with Save.
    bool showOptionsPanelForServer(const std::shared_ptr<VLFTPServer> &server);

    bool runningAsSheet() const { return m_runningAsSheet; }
    const std::shared_ptr<VLFTPServer> &server() const { return m_server; }

    // Save: writes back unless the panel refuses, then ends with 1.
    void saveChanges();
    void cancel();
    // Opens the panel's help page.
    void showServerOptionsHelp();

    void reject() override { cancel(); }

protected:
    VLServerOptionsPanel(const QString &helpAnchor, QWidget *parent);

    // The Help, Cancel and Save buttons, for the subclass's layout.
    QDialogButtonBox *makeButtonBox();
    virtual void loadValuesFromServer() = 0;
    // Answers NO (after telling the user) when the values cannot be saved.
    virtual bool writeValuesToServer() = 0;

private:
    void finish(int result);

    QString m_helpAnchor;
    bool m_runningAsSheet = false;
    std::shared_ptr<VLFTPServer> m_server;
    std::function<void(int)> m_completionHandler;
};
