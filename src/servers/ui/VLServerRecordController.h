#pragma once

#include "servers/ui/VLServerObjectController.h"

#include <memory>

// The editor of one class of server record: holds the record shown and hands it to the base class's
// checks and choosers.
template <typename Record> class VLServerRecordController : public VLServerObjectController
{
public:
    using VLServerObjectController::VLServerObjectController;

    const std::shared_ptr<Record> &server() const { return m_server; }
    void setServer(const std::shared_ptr<Record> &server)
    {
        m_server = server;
        serverDidChange();
        reloadFields();
    }

protected:
    const VLServerDisplay *displayedRecord() const override { return m_server.get(); }
    std::shared_ptr<VLServer> editedServer() const override { return m_server; }
    // Another record (or none) is shown; the fields are filled next.
    virtual void serverDidChange() {}

    std::shared_ptr<Record> m_server;
};
