#pragma once

#include "servers/VLAmazonS3Server.h"
#include "servers/ui/VLServerRecordController.h"

// The editor of Amazon S3 records; Choose Bucket lists the account's buckets.
class VLAmazonS3ServerController : public VLServerRecordController<VLAmazonS3Server>
{
    Q_OBJECT

public:
    using VLServerRecordController::VLServerRecordController;

    // Needs both keys (an alert says which is missing); then the bucket browser, whose chosen bucket's
    // name is stored in the record.
    void chooseBucket();
    QLineEdit *secretAccessKeyField() const { return m_secretAccessKeyField; }

protected:
    void buildView(QWidget *view, QFormLayout *form) override;

private:
    QLineEdit *m_secretAccessKeyField = nullptr;
};
