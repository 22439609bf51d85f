/*
 * Edits the SSH key login of an SFTP record. The members hold the pending values and the widgets
 * mirror them: user actions call the public setters, which change a member, apply what follows
 * from it and end in updateFields. Loading goes through the same setters in an order where the
 * record's own values win over defaults and stored passphrases. Writing checks both key files
 * first and touches the record only if they pass. The passphrase comes from the keychain, from the
 * record or from typing, depending on which setter ran last.
 */
#include "VLSFTPServerOptionsPanel.h"

#include "platform/VLAlert.h"
#include "platform/VLUserDefaults.h"
#include "servers/VLFTPServer.h"
#include "servers/VLKeychainHelpers.h"
#include "servers/VLSSHDefaultKeyFiles.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

const QString SSHKeychainService = QStringLiteral("SSH");

bool sshKeyFileExists(bool keyLogin, const QString &path)
{
    if (!keyLogin)
        return true;
    return !path.isEmpty() && QFileInfo::exists(path);
}

} // namespace

const QString VLSFTPServerOptionsPanel::LastLocationDefaultsKey = QStringLiteral("VLSSHFilesLastLocation");

VLSFTPServerOptionsPanel::VLSFTPServerOptionsPanel(QWidget *parent)
    : VLServerOptionsPanel(QStringLiteral("sftp_server_options"), parent),
      m_usePasswordlessSSHBox(new QCheckBox(tr("Log in with an SSH key pair"), this)),
      m_privateKeyField(new QLineEdit(this)), m_publicKeyField(new QLineEdit(this)),
      m_passphraseField(new QLineEdit(this)),
      m_saveKeysPassphraseBox(new QCheckBox(tr("Save passphrase"), this)),
      m_choosePrivateKeyButton(new QPushButton(tr("Choose..."), this)),
      m_choosePublicKeyButton(new QPushButton(tr("Choose..."), this))
{
    setWindowTitle(tr("SFTP Options"));
    m_passphraseField->setEchoMode(QLineEdit::Password);
    // The field gets the stretch, so extra width goes to the path and not to the button.
    auto keyRow = [this](QLineEdit *field, QPushButton *button) {
        auto *row = new QHBoxLayout;
        row->addWidget(field, 1);
        row->addWidget(button);
        return row;
    };
    auto *fields = new QFormLayout;
    fields->addRow(m_usePasswordlessSSHBox);
    fields->addRow(tr("Public key:"), keyRow(m_publicKeyField, m_choosePublicKeyButton));
    fields->addRow(tr("Private key:"), keyRow(m_privateKeyField, m_choosePrivateKeyButton));
    fields->addRow(tr("Passphrase:"), m_passphraseField);
    fields->addRow(QString(), m_saveKeysPassphraseBox);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(makeButtonBox());
    setMinimumWidth(460);

    // clicked and textEdited are emitted for user actions, not for setChecked or setText. That is
    // what lets updateFields write to these widgets without calling the setters again.
    connect(m_usePasswordlessSSHBox, &QCheckBox::clicked, this, &VLSFTPServerOptionsPanel::setUsePasswordlessSSH);
    connect(m_privateKeyField, &QLineEdit::textEdited, this, &VLSFTPServerOptionsPanel::setPrivateKeyFile);
    connect(m_publicKeyField, &QLineEdit::textEdited, this, &VLSFTPServerOptionsPanel::setPublicKeyFile);
    connect(m_passphraseField, &QLineEdit::textEdited, this, &VLSFTPServerOptionsPanel::setKeysPassphrase);
    connect(m_saveKeysPassphraseBox, &QCheckBox::clicked, this, &VLSFTPServerOptionsPanel::setSaveKeysPassphrase);
    connect(m_choosePrivateKeyButton, &QPushButton::clicked, this, &VLSFTPServerOptionsPanel::choosePrivateKeyFile);
    connect(m_choosePublicKeyButton, &QPushButton::clicked, this, &VLSFTPServerOptionsPanel::choosePublicKeyFile);
    // Key login starts off, so this first call disables the key widgets.
    updateFields();
}

void VLSFTPServerOptionsPanel::updateFields()
{
    // The blockers hold back toggled and similar signals while the boxes are brought in line with
    // the members.
    const QSignalBlocker blockLogin(m_usePasswordlessSSHBox);
    const QSignalBlocker blockSave(m_saveKeysPassphraseBox);
    m_usePasswordlessSSHBox->setChecked(m_usePasswordlessSSH);
    m_saveKeysPassphraseBox->setChecked(m_saveKeysPassphrase);
    // Only a changed text is set again, so that typing keeps its cursor.
    const auto show = [](QLineEdit *field, const QString &text) {
        if (field->text() != text)
            field->setText(text);
    };
    show(m_privateKeyField, m_privateKeyFile);
    show(m_publicKeyField, m_publicKeyFile);
    show(m_passphraseField, m_keysPassphrase);
    // The key widgets follow the login switch but keep their contents, so switching key login off
    // and on again shows the same paths.
    for (QWidget *widget : std::initializer_list<QWidget *>{m_privateKeyField, m_publicKeyField, m_passphraseField,
                                                            m_saveKeysPassphraseBox, m_choosePrivateKeyButton,
                                                            m_choosePublicKeyButton})
        widget->setEnabled(m_usePasswordlessSSH);
}

void VLSFTPServerOptionsPanel::loadStoredPassphraseForPath(const QString &path)
{
    // The result replaces the current passphrase, including one that was typed.
    m_keysPassphrase = VLKeychainGenericPassword(SSHKeychainService, path);
}

void VLSFTPServerOptionsPanel::setUsePasswordlessSSH(bool use)
{
    m_usePasswordlessSSH = use;
    if (use) {
        m_publicKeyField->setFocus();
        // Defaults fill gaps only: with a public key path entered and no private one, just the
        // private path is taken from the default pair.
        const VLSSHDefaultKeyFiles defaults = VLSSHDefaultKeyFiles::inHomeFolder(QDir::homePath());
        if (m_privateKeyFile.isEmpty())
            m_privateKeyFile = defaults.privateKeyFile;
        if (m_publicKeyFile.isEmpty())
            m_publicKeyFile = defaults.publicKeyFile;
        // This comes after the defaults because the private key's path is the account to look up,
        // and it may have been filled in just above.
        if (m_saveKeysPassphrase && !m_privateKeyFile.isEmpty())
            loadStoredPassphraseForPath(m_privateKeyFile);
    }
    updateFields();
}

void VLSFTPServerOptionsPanel::setPrivateKeyFile(const QString &path)
{
    // In Qt a null string equals an empty one, so the null test tells "no path" from "empty path".
    // Returning for an unchanged path also keeps a typed passphrase from being replaced by the
    // stored one.
    if (path == m_privateKeyFile && path.isNull() == m_privateKeyFile.isNull())
        return;
    m_privateKeyFile = path;
    // The field calls this on each edit, so the lookup follows the text while it is typed; an
    // empty path is not looked up.
    if (m_usePasswordlessSSH && m_saveKeysPassphrase && !path.isEmpty())
        loadStoredPassphraseForPath(path);
    updateFields();
}

void VLSFTPServerOptionsPanel::setPublicKeyFile(const QString &path)
{
    m_publicKeyFile = path;
    updateFields();
}

void VLSFTPServerOptionsPanel::setKeysPassphrase(const QString &passphrase)
{
    m_keysPassphrase = passphrase;
    updateFields();
}

void VLSFTPServerOptionsPanel::setSaveKeysPassphrase(bool save)
{
    m_saveKeysPassphrase = save;
    // A passphrase already present wins over the one the record supplies. The last test covers a
    // panel that has no record yet.
    if (save && m_usePasswordlessSSH && m_keysPassphrase.isEmpty() && server())
        m_keysPassphrase = server()->privateKeyFilePassphrase();
    updateFields();
}

bool VLSFTPServerOptionsPanel::privateKeyFileExists() const
{
    return sshKeyFileExists(m_usePasswordlessSSH, m_privateKeyFile);
}

bool VLSFTPServerOptionsPanel::publicKeyFileExists() const
{
    return sshKeyFileExists(m_usePasswordlessSSH, m_publicKeyFile);
}

void VLSFTPServerOptionsPanel::loadValuesFromServer()
{
    const VLFTPServer &record = *server();
    // The order matters. Switching on may fill in default paths and load a passphrase, so the
    // record's paths come next and replace them, even with empty ones. The record's passphrase
    // follows and overrides what the path setters loaded. The save flag is last, because it
    // fetches a passphrase only if that one is empty.
    setUsePasswordlessSSH(record.usePasswordlessSSH());
    setPrivateKeyFile(record.privateKeyFile());
    setPublicKeyFile(record.publicKeyFile());
    setKeysPassphrase(record.keysPassphrase());
    setSaveKeysPassphrase(record.saveKeysPassphrase());
    // By now updateFields has enabled the field; a disabled widget does not take the focus.
    if (m_usePasswordlessSSH)
        m_publicKeyField->setFocus();
}

bool VLSFTPServerOptionsPanel::writeValuesToServer()
{
    if (m_usePasswordlessSSH) {
        struct KeyCheck
        {
            bool failed;
            const char *message;
            const char *informative;
        };
        // All four tests are evaluated here, and the loop reports the first that failed. An empty
        // public key path fails both of the first two, so the "not specified" tests must stand
        // ahead of the "does not exist" ones to give the fitting message.
        const KeyCheck checks[] = {
            {m_publicKeyFile.isEmpty(), QT_TR_NOOP("No public key file specified."),
             QT_TR_NOOP("Enter or choose a public key file.")},
            {!publicKeyFileExists(), QT_TR_NOOP("The public key file does not exist."),
             QT_TR_NOOP("Enter or choose a valid public key file.")},
            {m_privateKeyFile.isEmpty(), QT_TR_NOOP("No private key file specified."),
             QT_TR_NOOP("Enter or choose a private key file.")},
            {!privateKeyFileExists(), QT_TR_NOOP("The private key file does not exist."),
             QT_TR_NOOP("Enter or choose a valid private key file.")},
        };
        for (const KeyCheck &check : checks) {
            if (check.failed) {
                // QT_TR_NOOP only marks the texts for translation; tr looks them up here, when one
                // is shown.
                VLAlert{tr(check.message), tr(check.informative), {tr("OK")}}.runModal();
                // Leaving before the setters below keeps the record as it was.
                return false;
            }
        }
    }
    // With key login off the tests are skipped, yet the paths and passphrase are still stored, so
    // they are there when it is switched on again.
    VLFTPServer &record = *server();
    record.setUsePasswordlessSSH(m_usePasswordlessSSH);
    record.setPrivateKeyFile(m_privateKeyFile);
    record.setPublicKeyFile(m_publicKeyFile);
    // An empty passphrase, not none: a key without one is a choice to keep.
    record.setKeysPassphrase(m_keysPassphrase.isEmpty() ? QStringLiteral("") : m_keysPassphrase);
    record.setSaveKeysPassphrase(m_saveKeysPassphrase);
    return true;
}

QString VLSFTPServerOptionsPanel::chooseKeyFile()
{
    QFileDialog dialog(this);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    // Hidden entries are listed because SSH keys usually lie in ~/.ssh, whose leading dot hides it
    // on Unix.
    dialog.setFilter(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    dialog.setLabelText(QFileDialog::Accept, tr("Choose"));
    VLUserDefaults &defaults = VLUserDefaults::standardUserDefaults();
    const QString lastLocation = defaults.stringForKey(LastLocationDefaultsKey);
    // A remembered folder that no longer exists is ignored, and the dialog starts where it would
    // by default.
    if (!lastLocation.isEmpty() && QFileInfo(lastLocation).isDir())
        dialog.setDirectory(lastLocation);
    // The pointer refers to a local object and is valid only while exec runs, so it must be
    // cleared before this method returns.
    m_keyFileDialog = &dialog;
    const bool chosen = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
    m_keyFileDialog = nullptr;
    if (!chosen)
        return {};
    // The folder is remembered only after a choice; cancelling leaves the earlier one in place.
    defaults.setObject(dialog.directory().absolutePath(), LastLocationDefaultsKey);
    return dialog.selectedFiles().first();
}

void VLSFTPServerOptionsPanel::choosePrivateKeyFile()
{
    const QString path = chooseKeyFile();
    // An empty path means the chooser was cancelled, so the current key stays. A choice goes
    // through the setter, so a stored passphrase is loaded for it as for a typed path.
    if (!path.isEmpty())
        setPrivateKeyFile(path);
}

void VLSFTPServerOptionsPanel::choosePublicKeyFile()
{
    const QString path = chooseKeyFile();
    if (!path.isEmpty())
        setPublicKeyFile(path);
}
