#pragma once

#include <QDialog>

#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class VLServer;

// Asks for the user name and password of a server record before a connection is made to it, for records
// that need a password and hold none. Each user keeps its own panel.
class VLServerPasswordPanel : public QDialog
{
    Q_OBJECT

public:
    explicit VLServerPasswordPanel(QWidget *parent = nullptr);

    // Runs the prompt application-modal, filled from the record. YES when the user accepted: the record
    // then holds the entered save switch, user name and password (stored in the secret store as the switch
    // decides). NO when cancelled: the record is untouched.
    bool showPanelWithServer(const std::shared_ptr<VLServer> &server);

    // OK: refuses an empty field with an alert and stays open; otherwise writes the save switch, the user
    // name and the password into the record, in that order, and ends with 1.
    void accept() override;

    QLineEdit *userNameField() const { return m_userNameField; }
    QLineEdit *passwordField() const { return m_passwordField; }
    QCheckBox *savePasswordBox() const { return m_savePasswordBox; }

private:
    std::shared_ptr<VLServer> m_server;
    QLabel *m_messageLabel;
    QLineEdit *m_userNameField;
    QLineEdit *m_passwordField;
    QCheckBox *m_savePasswordBox;
};
