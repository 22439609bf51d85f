#pragma once

#include "platform/VLCoding.h"

#include <QSet>
#include <QString>

#include <memory>

class VLKeyedUnarchiver;
class VLServer;

// How an upload record names its server inside a keyed archive. Written in the server record's archive form
// (its class, identifier and public values, never a password), so other installations read a server; read
// back as the record with that identifier in the current library, since an archive from anywhere must not
// make servers of its own. A server the library does not have reads as none.
class VLArchivedServer : public VLCoding
{
public:
    explicit VLArchivedServer(std::shared_ptr<VLServer> server) : m_server(std::move(server)) {}

    const std::shared_ptr<VLServer> &server() const { return m_server; }

    // The server record's class, after its protocol.
    QString className() const override;
    void encodeWithCoder(VLKeyedArchiver &coder) const override;
    static VLCodingPointer initWithCoder(VLKeyedUnarchiver &coder);
    // The server under the key of the object being decoded: the library's record for a reference, or the
    // record itself inside an old library's archive, which makes its servers (see VLArchivedObject).
    static std::shared_ptr<VLServer> decodeServerForKey(VLKeyedUnarchiver &coder, const QString &key);
    // Registers every server class name with the reading above.
    static void registerCodingClass();
    // The class names a "server" key may hold.
    static const QSet<QString> &archivedClasses();

private:
    std::shared_ptr<VLServer> m_server;
};
