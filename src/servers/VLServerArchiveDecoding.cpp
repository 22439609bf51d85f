// Server records as old single-file libraries archived them. The values go straight into the fields: a
// record being decoded has no undo to register, nothing to save and no secret to store.

#include "VLAmazonS3Server.h"
#include "VLFTPServer.h"
#include "VLFileServer.h"
#include "VLMobileMeServer.h"
#include "VLServer.h"
#include "VLWebDAVServer.h"

#include "model/VLArchivedLibraryRecord.h"
#include "platform/VLKeyedUnarchiver.h"
#include "platform/VLUserDefaults.h"

namespace {

// The internal version of the build that last finished launching; none on a computer that never ran one.
const QString LastLaunchedVersionKey = QStringLiteral("VelmorVersion");
// Builds up to this one kept the address and path in one "url" and had no extended FTP commands.
constexpr qint64 LastVersionWithServerURL = 109;
constexpr qint64 LastVersionWithoutExtendedCommands = 112;

// T is the record class to build and className the name the archive stores for it; the two are
// passed separately, so the stored name need not match the C++ name.
template <typename T>
void addArchivedServerFactory(QHash<QString, VLCodingRegistry::Factory> &factories, const QString &className)
{
    factories.insert(className, VLArchivedLibraryRecord::factoryForClassName<T>(className));
}

} // namespace

// Maps the class names found in an archive to the record classes that decode them. VLServer has no
// entry because it is abstract: its makeEmptyCopy is pure virtual. Without its entry here, a
// subclass has no factory under its archived name.
QHash<QString, VLCodingRegistry::Factory> VLServer::archivedLibraryFactories()
{
    QHash<QString, VLCodingRegistry::Factory> factories;
    addArchivedServerFactory<VLFTPServer>(factories, QStringLiteral("VLFTPServer"));
    addArchivedServerFactory<VLFileServer>(factories, QStringLiteral("VLFileServer"));
    addArchivedServerFactory<VLAmazonS3Server>(factories, QStringLiteral("VLAmazonS3Server"));
    addArchivedServerFactory<VLWebDAVServer>(factories, QStringLiteral("VLWebDAVServer"));
    addArchivedServerFactory<VLMobileMeServer>(factories, QStringLiteral("VLMobileMeServer"));
    return factories;
}

// Reads the fields shared by all servers. The subclass overrides call it before anything else,
// because their later steps look at the protocol, path or user name decoded here.
void VLServer::decodeValues(VLKeyedUnarchiver &coder)
{
    m_name = coder.decodeStringForKey(QStringLiteral("name"));
    m_webAddress = coder.decodeURLForKey(QStringLiteral("webAddress"));
    m_path = coder.decodeStringForKey(QStringLiteral("path"));
    m_userName = coder.decodeStringForKey(QStringLiteral("userName"));
    // Decoded as a 64-bit integer and narrowed to the 32-bit field.
    m_protocol = qint32(coder.decodeInt64ForKey(ProtocolKey));
    m_savePassword = coder.decodeBoolForKey(QStringLiteral("savePassword"));
    m_defaultFeedsPath = coder.decodeStringForKey(QStringLiteral("defaultFeedsPath"));
    m_defaultImagesPath = coder.decodeStringForKey(QStringLiteral("defaultImagesPath"));
    m_defaultEnclosuresPath = coder.decodeStringForKey(QStringLiteral("defaultEnclosuresPath"));
}

// Works in two stages: first every value is read as archived, then values from older builds are
// adapted. The adaptation tests the decoded address, path, port and protocol, so it has to stay
// last.
void VLFTPServer::decodeValues(VLKeyedUnarchiver &coder)
{
    VLServer::decodeValues(coder);
    m_address = coder.decodeStringForKey(QStringLiteral("address"));
    m_port = coder.decodeInt64ForKey(QStringLiteral("port"));
    m_usePassiveMode = coder.decodeBoolForKey(QStringLiteral("usePassiveMode"));
    m_useEPSV = coder.decodeBoolForKey(QStringLiteral("useEPSV"));
    m_useEPRT = coder.decodeBoolForKey(QStringLiteral("useEPRT"));
    m_reuseConnections = coder.decodeBoolForKey(QStringLiteral("reuseConnections"));
    m_usePasswordlessSSH = coder.decodeBoolForKey(QStringLiteral("usePasswordlessSSH"));
    m_privateKeyFile = coder.decodeStringForKey(QStringLiteral("privateKeyFile"));
    m_publicKeyFile = coder.decodeStringForKey(QStringLiteral("publicKeyFile"));
    m_saveKeysPassphrase = coder.decodeBoolForKey(QStringLiteral("saveKeysPassphrase"));
    const QString verifyKey = QStringLiteral("verifyPeerCertificate");
    // A missing key gives true, so only an archived false switches the check off. The keepAlive
    // value below follows the same rule.
    m_verifyPeerCertificate = !coder.containsValueForKey(verifyKey) || coder.decodeBoolForKey(verifyKey);
    const QString keepAliveKey = QStringLiteral("keepAlive");
    m_keepAlive = !coder.containsValueForKey(keepAliveKey) || coder.decodeBoolForKey(keepAliveKey);

    // The last launched build from the user defaults, not a value in the archive, picks the
    // adaptations. For example, 109 takes both branches below, 110 to 112 take only the second,
    // and 113 takes neither.
    const qint64 lastLaunched = VLUserDefaults::standardUserDefaults().integerForKey(LastLaunchedVersionKey);
    if (lastLaunched <= LastVersionWithServerURL) {
        const QUrl url = coder.decodeURLForKey(QStringLiteral("url"));
        // The old URL only fills gaps: an address or path decoded under its own key wins over the
        // URL's host or path.
        if (m_address.isEmpty())
            m_address = url.host();
        // The base keeps m_path private, so the decoded value goes in through storeDecodedPath;
        // setPath would treat it as a change by the user.
        if (path().isEmpty())
            storeDecodedPath(url.path());
    }
    if (lastLaunched <= LastVersionWithoutExtendedCommands) {
        // Overrides whatever was decoded for these two flags above.
        m_useEPSV = true;
        m_useEPRT = true;
    }
    // A port equal to the protocol's default is folded into 0, while any other port is kept as
    // archived. This needs the protocol that the base call decoded.
    if (m_port == VLDefaultPortForProtocol(protocol()))
        m_port = 0;
}

void VLAmazonS3Server::decodeValues(VLKeyedUnarchiver &coder)
{
    VLServer::decodeValues(coder);
    m_bucket = coder.decodeStringForKey(QStringLiteral("bucket"));
    m_customURL = coder.decodeURLForKey(QStringLiteral("customURL"));
    m_generateSecureURLs = coder.decodeBoolForKey(QStringLiteral("generateSecureURLs"));
}

void VLWebDAVServer::decodeValues(VLKeyedUnarchiver &coder)
{
    VLServer::decodeValues(coder);
    m_addressURL = coder.decodeURLForKey(QStringLiteral("addressURL"));
}

void VLMobileMeServer::decodeValues(VLKeyedUnarchiver &coder)
{
    VLServer::decodeValues(coder);
    // The archive key differs from the field name and must stay as it is for existing archives to
    // be read.
    m_iDiskFolder = qint32(coder.decodeInt64ForKey(QStringLiteral("dotMacFolder")));
    // The default member name is used only when the base call decoded no user name, so an archived
    // name is never replaced.
    if (userName().isEmpty())
        storeDecodedUserName(defaultMemberName());
}
