/*
 * Stores a server in a keyed archive under a class name chosen from its protocol, and turns it
 * back into a server by looking up its identifier in the current library. All the class names are
 * registered with the same reading function, which makes a reference object and not a server.
 * decodeServerForKey() then unwraps that reference, or takes the record an old library archive
 * holds.
 */
#include "VLArchivedServer.h"

#include "model/VLArchivedLibraryRecord.h"
#include "model/VLLibrary.h"
#include "model/VLLibraryManager.h"
#include "model/VLLibraryObject.h"
#include "platform/VLCodingRegistry.h"
#include "platform/VLKeyedArchiver.h"
#include "platform/VLKeyedUnarchiver.h"
#include "servers/VLServer.h"

namespace {

const QString BaseClassName = QStringLiteral("VLServer");

} // namespace

QString VLArchivedServer::className() const
{
    // No server, or a protocol without a case, ends at the base name. Each name answered here also
    // has to be in archivedClasses(), which lists what decoding accepts.
    switch (m_server ? m_server->protocol() : -1) {
    // Three protocols share this class; the "protocol" value written with the record tells them
    // apart.
    case VLServerProtocolFTP:
    case VLServerProtocolSFTP:
    case VLServerProtocolFTPOverTLS:
        return QStringLiteral("VLFTPServer");
    case VLServerProtocolMobileMe:
        return QStringLiteral("VLMobileMeServer");
    case VLServerProtocolFileExport:
        return QStringLiteral("VLFileServer");
    case VLServerProtocolAmazonS3:
        return QStringLiteral("VLAmazonS3Server");
    case VLServerProtocolWebDAV:
        return QStringLiteral("VLWebDAVServer");
    }
    return BaseClassName;
}

void VLArchivedServer::encodeWithCoder(VLKeyedArchiver &coder) const
{
    // One read from an archive may name no server of the library: it is written as an empty record.
    if (!m_server)
        return;
    m_server->encodeLibraryObjectKeys(coder);
    coder.encodeString(QStringLiteral("name"), m_server->name());
    coder.encodeURL(QStringLiteral("webAddress"), m_server->webAddress());
    coder.encodeString(QStringLiteral("path"), m_server->path());
    coder.encodeString(QStringLiteral("userName"), m_server->userName());
    coder.encodeInt64(QStringLiteral("protocol"), m_server->protocol());
    coder.encodeBool(QStringLiteral("savePassword"), m_server->savePassword());
    coder.encodeString(QStringLiteral("defaultFeedsPath"), m_server->defaultFeedsPath());
    coder.encodeString(QStringLiteral("defaultImagesPath"), m_server->defaultImagesPath());
    coder.encodeString(QStringLiteral("defaultEnclosuresPath"), m_server->defaultEnclosuresPath());
}

VLCodingPointer VLArchivedServer::initWithCoder(VLKeyedUnarchiver &coder)
{
    // The identifier is the only value read back; the others in the archive are not used here.
    const QString identifier = coder.decodeStringForKey(VLLibraryObject::LibraryObjectIdentifierKey);
    const std::shared_ptr<VLLibrary> &library = VLLibraryManager::sharedManager().library();
    // Answers an object even without a library or an identifier. It then holds no server, and
    // decoding goes on.
    return std::make_shared<VLArchivedServer>(
        library && !identifier.isEmpty() ? library->serverWithIdentifier(identifier) : nullptr);
}

std::shared_ptr<VLServer> VLArchivedServer::decodeServerForKey(VLKeyedUnarchiver &coder, const QString &key)
{
    const VLCodingPointer object = coder.decodeObjectForKey(key, archivedClasses());
    if (!object)
        return nullptr;
    // Returned even when its server is null: a server that is not in the library is no decoding
    // error.
    if (const auto reference = std::dynamic_pointer_cast<VLArchivedServer>(object))
        return reference->server();
    const auto record = VLArchivedLibraryRecord::heldRecord<VLServer>(object);
    // An object that is neither a reference nor a server record fails the coder. The null returned
    // then looks like that of an absent object, and only the coder's failure sets them apart.
    if (!record)
        coder.failWithReason(QStringLiteral("The object for key “%1” is no server.").arg(key));
    return record;
}

void VLArchivedServer::registerCodingClass()
{
    const QStringList ancestors{QStringLiteral("VLLibraryObject"), QStringLiteral("NSObject")};
    for (const QString &name : archivedClasses()) {
        // The chain runs from the class to its root: VLFTPServer, VLServer, VLLibraryObject,
        // NSObject. The base class must not be listed twice, so it gets the shorter one.
        const QStringList chain = name == BaseClassName ? QStringList{name} + ancestors
                                                        : QStringList{name, BaseClassName} + ancestors;
        VLCodingRegistry::registerClass(name, chain, &VLArchivedServer::initWithCoder);
    }
}

const QSet<QString> &VLArchivedServer::archivedClasses()
{
    static const QSet<QString> classes{
        BaseClassName,
        QStringLiteral("VLFTPServer"),
        QStringLiteral("VLMobileMeServer"),
        QStringLiteral("VLFileServer"),
        QStringLiteral("VLAmazonS3Server"),
        QStringLiteral("VLWebDAVServer"),
    };
    return classes;
}
