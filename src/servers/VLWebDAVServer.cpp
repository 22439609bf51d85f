#include "VLWebDAVServer.h"

void VLWebDAVServer::init()
{
    VLServer::init();
    setProtocol(VLServerProtocolWebDAV);
}
