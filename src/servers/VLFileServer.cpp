#include "VLFileServer.h"

void VLFileServer::init()
{
    VLServer::init();
    setProtocol(VLServerProtocolFileExport);
}
