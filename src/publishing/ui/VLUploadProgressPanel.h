#pragma once

#include "publishing/VLOneOffUpload.h"

#include <QDialog>
#include <QPointer>

#include <functional>
#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;
class VLServerPasswordPanel;

// The sheet that uploads one file at once, outside any publish job, and shows its progress: the item
// editor's way to put a file the user inserts onto its server. Made by its user and reused; each showing
// uploads one record and ends exactly once, with 1 when the file was uploaded and 0 after a cancel, an
// error, a refused password prompt or a refused start.
class VLUploadProgressPanel : public QDialog, private VLOneOffUpload::Delegate
{
    Q_OBJECT

public:
    using CompletionHandler = std::function<void(int returnCode)>;

    explicit VLUploadProgressPanel(QWidget *parent = nullptr);
    ~VLUploadProgressPanel() override;

    // Shows the sheet on the parent window and uploads the record to its actual server, asking first for a
    // missing password. The handler hears the return code once the sheet is gone.
    void showSheetForFileUpload(std::shared_ptr<VLFileUpload> fileUpload, QWidget *parentWindow,
                                CompletionHandler completionHandler);

    const QString &messageText() const { return m_messageText; }
    const QString &informativeText() const { return m_informativeText; }
    const std::shared_ptr<VLFileUpload> &fileUpload() const { return m_fileUpload; }
    QWidget *parentWindow() const { return m_parentWindow; }
    QProgressBar *progress() const { return m_progress; }
    QPushButton *cancelButton() const { return m_cancelButton; }

public slots:
    // Asks the transfer to stop; the sheet stays, saying so, until the connection confirms.
    void cancel();
    // Escape and the window's close button mean Cancel: the sheet cannot go before the transfer stops.
    void reject() override;

private:
    void setMessageText(const QString &text);
    void setInformativeText(const QString &text);
    void showProgress();
    VLServerPasswordPanel &serverPasswordPanel();
    // Orders the sheet out, then hands the code to the handler; only the first call of a showing counts.
    void endSheet(int returnCode);

    void oneOffUploadWillStartUploadingFile(VLOneOffUpload &upload) override;
    void oneOffUploadDidProcessData(VLOneOffUpload &upload) override;
    void oneOffUploadDidEnd(VLOneOffUpload &upload, VLOneOffUpload::Outcome outcome) override;

    QProgressBar *m_progress;
    QLabel *m_messageLabel;
    QLabel *m_informativeLabel;
    QPushButton *m_cancelButton;
    VLServerPasswordPanel *m_serverPasswordPanel = nullptr;
    std::shared_ptr<VLFileUpload> m_fileUpload;
    std::shared_ptr<VLOneOffUpload> m_upload;
    QString m_messageText;
    QString m_informativeText;
    QPointer<QWidget> m_parentWindow;
    CompletionHandler m_completionHandler;
    bool m_isShowingSheet = false;
};
