/*
 * Asks for a user name and password in one reused modal dialog, either for a server's challenge or
 * for a plain login. Both entry points prefill the name, empty the password and go through
 * runPrompt, which adapts the labels and blocks until the dialog is closed. A challenge answer is
 * written into the request and kept as m_credential, whereas a login leaves its values in the
 * fields for the caller. Since the one panel serves all prompts, anything not reset before a
 * prompt carries over from the last.
 */
#include "VLAuthenticationPanel.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Host, realm and message come from servers: plain text, so that nothing in them becomes a link or markup.
QLabel *plainAuthenticationLabel(QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

} // namespace

VLAuthenticationPanel &VLAuthenticationPanel::sharedPanel()
{
    // Created on first use, without a parent, and held by a plain pointer, so no static destructor
    // deletes the widget after the application object has gone.
    static VLAuthenticationPanel *panel = new VLAuthenticationPanel;
    return *panel;
}

VLAuthenticationPanel::VLAuthenticationPanel(QWidget *parent)
    : QDialog(parent), m_messageLabel(plainAuthenticationLabel(this)), m_spaceLabel(plainAuthenticationLabel(this)),
      m_warningLabel(plainAuthenticationLabel(this)), m_userNameField(new QLineEdit(this)),
      m_passwordField(new QLineEdit(this)), m_saveBox(new QCheckBox(tr("Remember this password"), this))
{
    setWindowTitle(tr("Authentication Required"));
    setWindowModality(Qt::ApplicationModal);
    setMinimumWidth(380);
    auto *title = new QLabel(tr("Authentication Required"), this);
    QFont titleFont = title->font();
    titleFont.setBold(true);
    title->setFont(titleFont);
    m_passwordField->setEchoMode(QLineEdit::Password);
    m_userNameField->setObjectName(QStringLiteral("userName"));
    m_passwordField->setObjectName(QStringLiteral("password"));
    // Only the starting state: the prompts do not reset the box, so the user's last choice carries
    // over to the next one.
    m_saveBox->setChecked(true);

    auto *fields = new QFormLayout;
    fields->addRow(tr("User name:"), m_userNameField);
    fields->addRow(tr("Password:"), m_passwordField);
    fields->addRow(QString(), m_saveBox);

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *continueButton = buttons->addButton(tr("Continue"), QDialogButtonBox::AcceptRole);
    buttons->addButton(tr("Cancel"), QDialogButtonBox::RejectRole);
    continueButton->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addWidget(m_messageLabel);
    layout->addWidget(m_spaceLabel);
    layout->addWidget(m_warningLabel);
    layout->addLayout(fields);
    layout->addWidget(buttons);
}

QString VLAuthenticationPanel::userName() const
{
    return m_userNameField->text();
}

QString VLAuthenticationPanel::password() const
{
    return m_passwordField->text();
}

bool VLAuthenticationPanel::saveInKeychain() const
{
    return m_saveBox->isChecked();
}

void VLAuthenticationPanel::setUserName(const QString &userName)
{
    m_userNameField->setText(userName);
}

void VLAuthenticationPanel::setPassword(const QString &password)
{
    m_passwordField->setText(password);
}

void VLAuthenticationPanel::setSaveInKeychain(bool save)
{
    m_saveBox->setChecked(save);
}

bool VLAuthenticationPanel::runPrompt(const QString &message, const QString &host, const QString &realm,
                                      bool encrypted)
{
    m_messageLabel->setText(message);
    m_spaceLabel->setVisible(!host.isEmpty());
    // Host and realm go in through one arg() call, which replaces both markers in a single pass.
    // Chained calls would also replace a "%2" occurring in the host's own text.
    m_spaceLabel->setText(realm.isEmpty() ? tr("The server %1 asks for a log-in.").arg(host)
                                          : tr("The server %1 asks for a log-in to \"%2\".").arg(host, realm));
    // An empty host marks the login form, which shows neither the server line nor the warning.
    m_warningLabel->setVisible(!host.isEmpty() && !encrypted);
    m_warningLabel->setText(tr("The password will be sent unencrypted."));
    m_userNameField->setFocus();
    return exec() == QDialog::Accepted;
}

bool VLAuthenticationPanel::showPanelWithMessage(const QString &message, const VLURLAuthenticationChallenge &challenge)
{
    // The request is local and dropped afterwards; the answer outlives it in m_credential.
    VLCredentialsRequest request = VLCredentialsRequest::forChallenge(message, challenge);
    return answerRequest(request);
}

bool VLAuthenticationPanel::answerRequest(VLCredentialsRequest &request)
{
    setUserName(request.userName);
    // The fields keep their text between prompts, so the password typed for an earlier server
    // would otherwise appear here.
    setPassword(QString());
    if (!runPrompt(request.message, request.host, request.realm, request.isEncrypted))
        return false;
    // Reached only on Continue, so Cancel leaves the request and m_credential untouched. The three
    // answers must be in the request before credential() builds from it.
    request.userName = userName();
    request.password = password();
    request.saveInKeychain = saveInKeychain();
    m_credential = request.credential();
    return true;
}

bool VLAuthenticationPanel::showPanelWithMessage(const QString &message, const QString &userName)
{
    setUserName(userName);
    setPassword(QString());
    // Cleared before the prompt, so that credential() cannot return the answer to an earlier
    // challenge after this login.
    m_credential = {};
    return runPrompt(message, QString(), QString(), true);
}

int VLAuthenticationPanel::presentCredentialsRequest(VLCredentialsRequest &request)
{
    return sharedPanel().answerRequest(request) ? VLCredentialsRequest::Continue : VLCredentialsRequest::Cancel;
}
