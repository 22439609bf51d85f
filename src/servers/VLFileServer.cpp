/*
 * A server record for publishing into a local folder, with the record's path as its URL.
 */
#include "VLFileServer.h"

std::shared_ptr<VLFileServer> VLFileServer::fileServer()
{
    return create<VLFileServer>();
}

void VLFileServer::init()
{
    VLServer::init();
    // Set after the base set-up, so that the base cannot overwrite it.
    setInitialProtocol(VLServerProtocolFileExport);
}

QUrl VLFileServer::URL() const
{
    const QString folder = path();
    return folder.isEmpty() ? QUrl() : QUrl::fromLocalFile(folder);
}

std::shared_ptr<VLServer> VLFileServer::makeEmptyCopy() const
{
    return fileServer();
}

bool VLFileServer::isEmpty() const
{
    return VLServer::isEmpty() && path().isEmpty() && webAddress().isEmpty();
}
