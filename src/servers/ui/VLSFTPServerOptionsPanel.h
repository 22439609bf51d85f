#pragma once

#include "servers/ui/VLServerOptionsPanel.h"

class QCheckBox;
class QFileDialog;
class QLineEdit;
class QPushButton;

// The SSH key login of an SFTP record: whether to log in with a key pair, the two key files, the private
// key's passphrase and whether the secret store keeps it (service "SSH", the private key's path as
// account). The setters below do what the user's changes imply (defaults, stored passphrases) and keep
// the fields in step.
class VLSFTPServerOptionsPanel : public VLServerOptionsPanel
{
    Q_OBJECT

public:
    // The folder the key chooser last ended in, for both keys.
    static const QString LastLocationDefaultsKey; // "VLSSHFilesLastLocation"

    explicit VLSFTPServerOptionsPanel(QWidget *parent = nullptr);

    bool usePasswordlessSSH() const { return m_usePasswordlessSSH; }
    // Switched on: focuses the public key field, fills empty key paths with the default pair, and loads the
    // stored passphrase of the private key when the passphrase is kept.
    void setUsePasswordlessSSH(bool use);
    const QString &privateKeyFile() const { return m_privateKeyFile; }
    // A new path loads its stored passphrase while key login is on and the passphrase is kept.
    void setPrivateKeyFile(const QString &path);
    const QString &publicKeyFile() const { return m_publicKeyFile; }
    void setPublicKeyFile(const QString &path);
    const QString &keysPassphrase() const { return m_keysPassphrase; }
    void setKeysPassphrase(const QString &passphrase);
    bool saveKeysPassphrase() const { return m_saveKeysPassphrase; }
    // Switched on with key login on and no passphrase entered: takes the one stored for the record's key.
    void setSaveKeysPassphrase(bool save);
    // YES with key login off; else whether a file exists at the (non-empty) path.
    bool privateKeyFileExists() const;
    bool publicKeyFileExists() const;

    // Choose a key file in a file dialog; the folder it ends in is remembered for both keys.
    void choosePrivateKeyFile();
    void choosePublicKeyFile();

    QCheckBox *usePasswordlessSSHBox() const { return m_usePasswordlessSSHBox; }
    QLineEdit *privateKeyField() const { return m_privateKeyField; }
    QLineEdit *publicKeyField() const { return m_publicKeyField; }
    QLineEdit *passphraseField() const { return m_passphraseField; }
    QCheckBox *saveKeysPassphraseBox() const { return m_saveKeysPassphraseBox; }
    // The key chooser while it is open, else none.
    QFileDialog *keyFileDialog() const { return m_keyFileDialog; }

protected:
    void loadValuesFromServer() override;
    bool writeValuesToServer() override;

private:
    QString chooseKeyFile();
    void loadStoredPassphraseForPath(const QString &path);
    void updateFields();

    bool m_usePasswordlessSSH = false;
    QString m_privateKeyFile;
    QString m_publicKeyFile;
    QString m_keysPassphrase;
    bool m_saveKeysPassphrase = false;

    QCheckBox *m_usePasswordlessSSHBox;
    QLineEdit *m_privateKeyField;
    QLineEdit *m_publicKeyField;
    QLineEdit *m_passphraseField;
    QCheckBox *m_saveKeysPassphraseBox;
    QPushButton *m_choosePrivateKeyButton;
    QPushButton *m_choosePublicKeyButton;
    QFileDialog *m_keyFileDialog = nullptr;
};
