#pragma once

#include "servers/VLServer.h"

// A local folder that the site is exported into: the base path is the folder, the base web address where
// that folder is served. It needs no password and keeps nothing in the secret store.
class VLFileServer : public VLServer
{
public:
    static std::shared_ptr<VLFileServer> fileServer();

    // The file URL of the path; none without a path.
    QUrl URL() const override;
    bool isPasswordRequired() const override { return false; }
    QString iconImage() const override { return QStringLiteral("FileServer"); }
    bool canHandleProtocol(qint32 protocol) const override { return protocol == VLServerProtocolFileExport; }
    // Still as new: the default name and neither a site folder nor a web address.
    bool isEmpty() const override;

protected:
    VLFileServer() = default;

    void init() override;
    std::shared_ptr<VLServer> makeEmptyCopy() const override;

private:
    friend class VLLibraryObject;
};
