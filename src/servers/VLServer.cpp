#include "VLServer.h"

#include "platform/VLLog.h"
#include "servers/VLAmazonS3Server.h"
#include "servers/VLFTPServer.h"
#include "servers/VLFileServer.h"
#include "servers/VLWebDAVServer.h"

const QString VLServer::ProtocolKey = QStringLiteral("protocol");

std::shared_ptr<VLServer> VLServer::initWithPropertyListRepresentation(const QVariantMap &dictionary)
{
    const uint protocol = dictionary.value(ProtocolKey).toUInt();
    switch (protocol) {
    case VLServerProtocolFTP:
    case VLServerProtocolSFTP:
    case VLServerProtocolFTPOverTLS:
        return VLLibraryObject::initWithPropertyListRepresentation<VLFTPServer>(dictionary);
    case VLServerProtocolFileExport:
        return VLLibraryObject::initWithPropertyListRepresentation<VLFileServer>(dictionary);
    case VLServerProtocolAmazonS3:
        return VLLibraryObject::initWithPropertyListRepresentation<VLAmazonS3Server>(dictionary);
    case VLServerProtocolWebDAV:
        return VLLibraryObject::initWithPropertyListRepresentation<VLWebDAVServer>(dictionary);
    default:
        VLLog::log("Cannot create server for protocol: %u", protocol);
        return nullptr;
    }
}

const VLPropertyKeyTable &VLServer::propertyKeys() const
{
    static const VLPropertyKeyTable table(
        &baseKeyTable(),
        {
            vlProperty("name", &VLServer::name, &VLServer::setName),
            vlProperty("userName", &VLServer::userName, &VLServer::setUserName),
            vlProperty("path", &VLServer::path, &VLServer::setPath),
            vlProperty(ProtocolKey, &VLServer::protocol, &VLServer::setProtocol),
            vlProperty("webAddress", &VLServer::webAddress, &VLServer::setWebAddress),
            vlProperty("savePassword", &VLServer::savePassword, &VLServer::setSavePassword),
            vlProperty("defaultFeedsPath", &VLServer::defaultFeedsPath, &VLServer::setDefaultFeedsPath),
            vlProperty("defaultEnclosuresPath", &VLServer::defaultEnclosuresPath,
                       &VLServer::setDefaultEnclosuresPath),
            vlProperty("defaultImagesPath", &VLServer::defaultImagesPath, &VLServer::setDefaultImagesPath),
        });
    return table;
}
