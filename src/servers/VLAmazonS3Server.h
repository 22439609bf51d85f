#pragma once

#include "servers/VLServer.h"

// An Amazon S3 bucket.
class VLAmazonS3Server : public VLServer
{
protected:
    VLAmazonS3Server() = default;

    void init() override;

private:
    friend class VLLibraryObject;
};
