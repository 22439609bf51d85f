/*
 * Edits the name and API key of a link-shortening account in a sheet and writes them to the
 * Twitter settings it was shown for. The name drives the key: changing it looks up a stored key or
 * clears the one held. A typed and a stored key share one optional, where no value means there is
 * neither. Edits stay in the panel until Save, while Remove empties the settings and takes the key
 * out of the keychain. The endings go through done, which calls the handler.
 */
#include "VLURLShortenerSettingsPanel.h"

#include "VLBuildSettings.h"

#include "platform/VLAlert.h"
#include "servers/VLKeychainHelpers.h"
#include "weblogs/VLSharingServiceSession.h"
#include "weblogs/VLTwitterSettings.h"

#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

VLURLShortenerSettingsPanel &VLURLShortenerSettingsPanel::sharedPanel()
{
    // A sheet is its window's child for the while: a window closed under it takes it along.
    static QPointer<VLURLShortenerSettingsPanel> panel;
    if (!panel)
        panel = new VLURLShortenerSettingsPanel;
    return *panel;
}

VLURLShortenerSettingsPanel::VLURLShortenerSettingsPanel(QWidget *parent)
    : QDialog(parent), m_accountNameField(new QLineEdit(this)), m_apiKeyField(new QLineEdit(this))
{
    setWindowModality(Qt::WindowModal);
    setWindowTitle(tr("bit.ly Account"));
    m_accountNameField->setObjectName(QStringLiteral("accountNameField"));
    m_apiKeyField->setObjectName(QStringLiteral("apiKeyField"));
    // The key is a secret: never shown.
    m_apiKeyField->setEchoMode(QLineEdit::Password);
    // textEdited fires for typing only, not for setText, so filling the fields from code does not
    // come back as a change by the user.
    connect(m_accountNameField, &QLineEdit::textEdited, this, &VLURLShortenerSettingsPanel::setAccountName);
    // Stores the typed key without setAPIKey, which would set the field's text again under the
    // user's cursor. An emptied field becomes no key, not an empty one.
    connect(m_apiKeyField, &QLineEdit::textEdited, this,
            [this](const QString &text) { m_apiKey = text.isEmpty() ? std::nullopt : std::optional(text); });

    auto *signUp = new QPushButton(tr("Sign Up for an Account..."), this);
    connect(signUp, &QPushButton::clicked, this, &VLURLShortenerSettingsPanel::getURLShortenerAccount);
    auto *findKey = new QPushButton(tr("Find Your API Key..."), this);
    connect(findKey, &QPushButton::clicked, this, &VLURLShortenerSettingsPanel::getURLShortenerAPIKey);
    auto *pages = new QHBoxLayout;
    pages->addWidget(signUp);
    pages->addWidget(findKey);

    auto *buttons = new QDialogButtonBox(this);
    // The button box sends neither accepted nor rejected for a destructive button, so its click is
    // connected directly.
    QPushButton *remove = buttons->addButton(tr("Remove Account"), QDialogButtonBox::DestructiveRole);
    remove->setObjectName(QStringLiteral("removeButton"));
    buttons->addButton(tr("Cancel"), QDialogButtonBox::RejectRole);
    buttons->addButton(tr("Save"), QDialogButtonBox::AcceptRole)->setDefault(true);
    connect(remove, &QPushButton::clicked, this, &VLURLShortenerSettingsPanel::removeAccount);
    connect(buttons, &QDialogButtonBox::accepted, this, &VLURLShortenerSettingsPanel::save);
    connect(buttons, &QDialogButtonBox::rejected, this, &VLURLShortenerSettingsPanel::cancelOperation);

    auto *fields = new QFormLayout;
    fields->addRow(tr("Account name:"), m_accountNameField);
    fields->addRow(tr("API key:"), m_apiKeyField);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(pages);
    layout->addWidget(buttons);
}

void VLURLShortenerSettingsPanel::showSheetForSettings(const std::shared_ptr<VLTwitterSettings> &settings,
                                                       QWidget *window, CompletionHandler handler)
{
    m_twitterSettings = settings;
    m_completionHandler = std::move(handler);
    // The last showing's key has to go first, because setAccountName decides by it whether to load
    // a key or to clear it.
    m_apiKey.reset();
    m_accountName.clear();
    setAccountName(settings ? settings->shortenerUsername() : QString());
    const QString key = settings ? settings->shortenerAPIKey() : QString();
    // Comes after setAccountName, so that what the settings hold replaces whatever that call took
    // from the keychain.
    setAPIKey(key.isEmpty() ? std::nullopt : std::optional(key));
    setParent(window, windowFlags() | Qt::Sheet);
    m_accountNameField->setFocus();
    open();
}

void VLURLShortenerSettingsPanel::setAccountName(const QString &accountName)
{
    m_accountName = accountName;
    // Setting the text moves the cursor to the end, so the field is left alone when the name comes
    // from typing in it.
    if (m_accountNameField->text() != m_accountName)
        m_accountNameField->setText(m_accountName);
    // With no key held, typing "ann" looks up "a", "an" and "ann" in turn, as long as none of them
    // finds one. A key already held is dropped with the name it stood beside, so that save does
    // not pair it with another account.
    if (!m_accountName.isEmpty() && !m_apiKey)
        loadAPIKeyForAccount();
    else
        setAPIKey(std::nullopt);
}

void VLURLShortenerSettingsPanel::loadAPIKeyForAccount()
{
    const QString stored = VLKeychainGenericPassword(VLTwitterSettings::ShortenerKeychainService, m_accountName);
    setAPIKey(stored.isEmpty() ? std::nullopt : std::optional(stored));
}

void VLURLShortenerSettingsPanel::setAPIKey(const std::optional<QString> &apiKey)
{
    m_apiKey = apiKey;
    m_apiKeyField->setText(apiKey.value_or(QString()));
}

// Not const, because a key found in the keychain is kept in the panel and shown in the field as
// well.
QString VLURLShortenerSettingsPanel::shortenerAPIKey()
{
    if (!m_accountName.isEmpty() && !m_apiKey)
        loadAPIKeyForAccount();
    return m_apiKey.value_or(QString());
}

QUrl VLURLShortenerSettingsPanel::accountPageURL(const QString &path)
{
    QUrl url = VLSharingServiceSession::serviceURLForSetting(QStringLiteral("VLBitlyWebURL"),
                                                             QStringLiteral(VELMOR_BITLY_WEB_URL));
    // Replaces a path in the configured address; it is not appended to it.
    url.setPath(path);
    return url;
}

void VLURLShortenerSettingsPanel::save()
{
    // Both checks come before the first write, so a refused save leaves the settings untouched and
    // the sheet open.
    if (m_accountName.isEmpty()) {
        VLAlert{tr("No Account entered!"), tr("Enter your bit.ly account name to continue."), {tr("OK")}}.runModal();
        return;
    }
    if (m_apiKey.value_or(QString()).isEmpty()) {
        VLAlert{tr("No API Key entered!"), tr("Enter your bit.ly API Key to continue."), {tr("OK")}}.runModal();
        return;
    }
    if (m_twitterSettings) {
        m_twitterSettings->setShortenerUsername(m_accountName);
        m_twitterSettings->setShortenerAPIKey(*m_apiKey);
    }
    done(1);
}

void VLURLShortenerSettingsPanel::cancelOperation()
{
    done(0);
}

void VLURLShortenerSettingsPanel::removeAccount()
{
    if (m_twitterSettings) {
        // The key leaves the secret store with the account; nothing else would ever remove it.
        const QString removedAccount = m_twitterSettings->shortenerUsername();
        // The name was read before it is cleared here, and from the settings, not from the field:
        // with "ann" saved and "bob" typed, it is the key of "ann" that goes.
        m_twitterSettings->setUseURLShortener(false);
        m_twitterSettings->setShortenerUsername(QString());
        m_twitterSettings->setShortenerAPIKey(QString());
        if (!removedAccount.isEmpty())
            VLKeychainRemoveGenericPassword(VLTwitterSettings::ShortenerKeychainService, removedAccount);
    }
    done(1);
}

void VLURLShortenerSettingsPanel::getURLShortenerAccount()
{
    QDesktopServices::openUrl(accountPageURL(QStringLiteral("/account/register")));
}

void VLURLShortenerSettingsPanel::getURLShortenerAPIKey()
{
    QDesktopServices::openUrl(accountPageURL(QStringLiteral("/account/your_api_key")));
}

void VLURLShortenerSettingsPanel::done(int returnCode)
{
    // The sheet closes first and the handler leaves its member before it is called, so the handler
    // may show this shared panel again and pass a new one.
    QDialog::done(returnCode);
    if (CompletionHandler handler = std::exchange(m_completionHandler, {}))
        handler(returnCode);
}
