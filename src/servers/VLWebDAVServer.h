#pragma once

#include "servers/VLServer.h"

// A WebDAV folder.
class VLWebDAVServer : public VLServer
{
protected:
    VLWebDAVServer() = default;

    void init() override;

private:
    friend class VLLibraryObject;
};
