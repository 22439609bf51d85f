#pragma once

#include <QDialog>
#include <QPointer>

#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;
class VLMediaFileSaveDelegate;

// The sheet that covers an editor window while an enclosure's media file is saved in the background: the
// file's name, a progress bar and Cancel. Its owner feeds it the save's progress and closes it when the
// save ends; the Cancel click goes to the owner when it is also a VLMediaSavePanelDelegate. The sheet is
// modal to its parent window but not owned by it, so that it outlives a parent that goes first.
class VLMediaSaveProgressPanel : public QDialog
{
    Q_OBJECT

public:
    using CompletionHandler = std::function<void(int returnCode)>;

    explicit VLMediaSaveProgressPanel(QWidget *owner = nullptr);
    ~VLMediaSaveProgressPanel() override;

    // Shows the sheet, reset (indeterminate, Cancel enabled), on the parent window; the handler (which
    // may be empty) hears the end of the sheet.
    void showProgressSheetForFileWithName(const QString &name, QWidget *parentWindow,
                                          VLMediaFileSaveDelegate *saveDelegate,
                                          CompletionHandler completionHandler = {});
    // Makes the bar determinate from 0 up to the maximum.
    void setProgressMaxValue(double maxValue);
    void setProgressValue(double value);
    void incrementProgressBy(double amount);
    // Stops, disables Cancel and takes the sheet down, whether or not its parent window is still there.
    void close();

    const QString &displayName() const { return m_displayName; }
    void setDisplayName(const QString &name);
    QWidget *parentWindow() const { return m_parentWindow; }
    void setParentWindow(QWidget *parentWindow) { m_parentWindow = parentWindow; }
    VLMediaFileSaveDelegate *saveDelegate() const { return m_saveDelegate; }
    QProgressBar *saveProgress() const { return m_saveProgress; }
    QPushButton *cancelButton() const { return m_cancelButton; }

public slots:
    // The bar goes back to indeterminate while the save stops; the owner closes the sheet when it has.
    void cancel();
    // Escape means Cancel: the sheet cannot go before the save ends.
    void reject() override;

private:
    void showIndeterminate();
    void showProgress();

    QLabel *m_messageLabel;
    QProgressBar *m_saveProgress;
    QPushButton *m_cancelButton;
    QString m_displayName;
    QPointer<QWidget> m_parentWindow;
    VLMediaFileSaveDelegate *m_saveDelegate = nullptr;
    CompletionHandler m_completionHandler;
    double m_maxValue = 0;
    double m_value = 0;
    bool m_isShowingSheet = false;
};
