#pragma once

#include "servers/VLServer.h"

// An FTP, SFTP or FTP-over-TLS server; the record's protocol tells which.
class VLFTPServer : public VLServer
{
protected:
    VLFTPServer() = default;

private:
    friend class VLLibraryObject;
};
