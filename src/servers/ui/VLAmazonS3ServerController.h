#pragma once

#include "servers/ui/VLServerObjectController.h"

class VLAmazonS3Server;

// The editor of Amazon S3 records; Choose Bucket lists the account's buckets.
class VLAmazonS3ServerController : public VLServerObjectController
{
    Q_OBJECT

public:
    using VLServerObjectController::VLServerObjectController;

    const std::shared_ptr<VLAmazonS3Server> &server() const { return m_server; }
    void setServer(const std::shared_ptr<VLAmazonS3Server> &server);

    // Needs both keys (an alert says which is missing); then the bucket browser, whose chosen bucket's
    // name is stored in the record.
    void chooseBucket();
    QLineEdit *secretAccessKeyField() const { return m_secretAccessKeyField; }

protected:
    const VLServerDisplay *displayedRecord() const override;
    std::shared_ptr<VLServer> editedServer() const override;
    void buildView(QWidget *view, QFormLayout *form) override;

private:
    std::shared_ptr<VLAmazonS3Server> m_server;
    QLineEdit *m_secretAccessKeyField = nullptr;
};
