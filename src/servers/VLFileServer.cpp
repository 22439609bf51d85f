#include "VLFileServer.h"

#include "model/VLLibraryManager.h"
#include "platform/VLUndoManager.h"

std::shared_ptr<VLFileServer> VLFileServer::fileServer()
{
    return create<VLFileServer>();
}

void VLFileServer::init()
{
    VLServer::init();
    // The kind of a new record is no step the user could undo: undone, it would no longer match the class.
    VLUndoRegistrationPause pause(VLLibraryManager::undoManager());
    setProtocol(VLServerProtocolFileExport);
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
