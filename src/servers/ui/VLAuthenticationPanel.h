#pragma once

#include "platform/VLCredentialsRequest.h"
#include "platform/VLURLAuthenticationChallenge.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;

// The one shared prompt for a user name and a password: for the log-in challenges of downloads the user
// started, and for logins other windows need. Application-modal, titled "Authentication Required", it shows the
// caller's message, the host and realm asking, and a warning when the password would travel unencrypted.
// Main thread.
class VLAuthenticationPanel : public QDialog
{
    Q_OBJECT

public:
    static VLAuthenticationPanel &sharedPanel();

    // The challenge prompt: the user of the proposed credential prefilled, the password empty. YES on Continue,
    // with credential() made of what was entered (permanent when the save box is ticked, for the session
    // otherwise); NO on Cancel, leaving credential() as it was.
    bool showPanelWithMessage(const QString &message, const VLURLAuthenticationChallenge &challenge);
    // The login prompt: the user name prefilled, password and credential() cleared. YES on Continue; the
    // caller reads userName() and password(). No credential is made.
    bool showPanelWithMessage(const QString &message, const QString &userName);
    // Answers the engine's request through the challenge prompt; the presenter VLCredentialsRequest uses.
    static int presentCredentialsRequest(VLCredentialsRequest &request);

    VLURLCredential credential() const { return m_credential; }
    QString userName() const;
    QString password() const;
    bool saveInKeychain() const;
    void setUserName(const QString &userName);
    void setPassword(const QString &password);
    void setSaveInKeychain(bool save);

    QLineEdit *userNameField() const { return m_userNameField; }
    QLineEdit *passwordField() const { return m_passwordField; }

private:
    explicit VLAuthenticationPanel(QWidget *parent = nullptr);
    // The challenge prompt for the request; fills in its answer on Continue.
    bool answerRequest(VLCredentialsRequest &request);
    // Shows the prompt for the host and realm (none: the login form); YES on Continue.
    bool runPrompt(const QString &message, const QString &host, const QString &realm, bool encrypted);

    QLabel *m_messageLabel;
    QLabel *m_spaceLabel;
    QLabel *m_warningLabel;
    QLineEdit *m_userNameField;
    QLineEdit *m_passwordField;
    QCheckBox *m_saveBox;
    VLURLCredential m_credential;
};
