#include "VLAmazonS3Server.h"

void VLAmazonS3Server::init()
{
    VLServer::init();
    setProtocol(VLServerProtocolAmazonS3);
}
