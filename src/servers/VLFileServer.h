#pragma once

#include "servers/VLServer.h"

// A local folder that the site is exported into; its web address is where that folder is served.
class VLFileServer : public VLServer
{
protected:
    VLFileServer() = default;

    void init() override;

private:
    friend class VLLibraryObject;
};
