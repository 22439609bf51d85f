/*
 * Narrows the record editor template to WebDAV records and adds just the form; the record handling
 * is inherited.
 */
#pragma once

#include "servers/VLWebDAVServer.h"
#include "servers/ui/VLServerRecordController.h"

// The editor of WebDAV records.
class VLWebDAVServerController : public VLServerRecordController<VLWebDAVServer>
{
    Q_OBJECT

public:
    using VLServerRecordController::VLServerRecordController;

protected:
    void buildView(QWidget *view, QFormLayout *form) override;

};
