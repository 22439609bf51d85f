#pragma once

#include "servers/VLServer.h"

// A record of the discontinued MobileMe service that only old libraries hold; its user name is the member
// name.
class VLMobileMeServer : public VLServer
{
protected:
    VLMobileMeServer() = default;

    void init() override;

private:
    friend class VLLibraryObject;
};
