#pragma once

#include "platform/VLURLSessionDelegate.h"

#include <QDialog>
#include <QUrl>

#include <functional>

class QLineEdit;
class QProgressBar;
class QPushButton;

// The form the feed download and reload sheets share: a prompt, the address field, an indeterminate progress
// bar while a transfer runs, and Help, Cancel and the sheet's own default button. Window-modal on the window
// it is opened on.
class VLFeedAddressSheet : public QDialog, protected VLURLSessionDelegate
{
    Q_OBJECT

public:
    // Receives the sheet's response: 1 done, 0 cancelled.
    using CompletionHandler = std::function<void(int response)>;

    QLineEdit *addressField() const { return m_addressField; }
    QPushButton *defaultButton() const { return m_defaultButton; }
    QPushButton *cancelButton() const { return m_cancelButton; }
    QPushButton *helpButton() const { return m_helpButton; }
    QProgressBar *progressIndicator() const { return m_progress; }
    bool isProgressRunning() const;

protected:
    VLFeedAddressSheet(const QString &prompt, const QString &defaultButtonTitle, const QString &helpAnchor,
                       QWidget *parent);

    // Attaches the sheet to the window and opens it; the handler gets the response when it ends.
    void beginSheet(QWidget *parentWindow, CompletionHandler handler);
    // Closes the sheet and hands the response to the handler.
    void endSheet(int response);

    // The address typed into the field; empty when the field is.
    QUrl committedAddress() const;
    void showAddress(const QUrl &url);
    void startProgress();
    void stopProgress();

    // Log-ins of the sheet's transfers: the proposed credential while it has not failed, else the user is
    // asked through the shared prompt; Cancel there cancels the transfer.
    VLURLChallengeAnswer didReceiveChallenge(VLURLSessionTask &task, const VLURLAuthenticationChallenge &challenge) override;

    // Escape and the window's close button cancel like the Cancel button.
    void reject() override;
    virtual void cancel() = 0;

private:
    QLineEdit *m_addressField;
    QProgressBar *m_progress;
    QPushButton *m_defaultButton;
    QPushButton *m_cancelButton;
    QPushButton *m_helpButton;
    CompletionHandler m_handler;
};
