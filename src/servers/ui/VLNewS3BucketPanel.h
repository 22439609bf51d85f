#pragma once

#include <QDialog>

#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class VLAmazonS3Server;

// Asks for a new bucket's name and location. The name is checked on every edit, its refusal shown below
// it, and Create is enabled only for a valid name. The location list holds the record type's regions; the
// last choice stays for the next showing. Application-modal, in a loop of its own.
class VLNewS3BucketPanel : public QDialog
{
    Q_OBJECT

public:
    // Codes that end the panel's own loop.
    static constexpr int CreateResponse = 1001;
    static constexpr int CancelResponse = 1002;

    explicit VLNewS3BucketPanel(QWidget *parent = nullptr);

    // Shows the panel with an empty name and no message; YES when it ended with Create.
    bool showNewBucketPanelForServer(const std::shared_ptr<VLAmazonS3Server> &server);

    QString defaultBucketName() const;
    void setDefaultBucketName(const QString &name);
    quint64 bucketLocation() const;
    QString messageText() const;
    bool nameIsValid() const { return m_nameIsValid; }

    void create();
    void cancel();

    QLineEdit *nameField() const { return m_nameField; }
    QComboBox *locationMenu() const { return m_locationMenu; }
    QPushButton *createButton() const { return m_createButton; }

private:
    void validateName();

    std::shared_ptr<VLAmazonS3Server> m_server;
    QLineEdit *m_nameField;
    QLabel *m_messageLabel;
    QComboBox *m_locationMenu;
    QPushButton *m_createButton;
    bool m_nameIsValid = false;
};
