#include "VLMobileMeServer.h"

void VLMobileMeServer::init()
{
    VLServer::init();
    setProtocol(VLServerProtocolMobileMe);
}
