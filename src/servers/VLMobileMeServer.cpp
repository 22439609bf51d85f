/*
 * Builds the addresses, paths and password access of a server record from three inputs: the folder
 * kind, the member name and the host names in the user defaults. The FolderKinds table ties each
 * kind to its folder path, its defaults key and its built-in host. serviceHost() and
 * iDiskFolderPath() read that table, and URL(), webAddress(), fullURL() and path() are put
 * together from their answers. Passwords pass through the base class's held value and are filed in
 * the secret store under the member name.
 */
#include "VLMobileMeServer.h"

#include "model/VLLibrary.h"
#include "model/VLLibraryManager.h"
#include "model/VLStringFileNames.h"
#include "platform/VLUndoManager.h"
#include "platform/VLUserDefaults.h"
#include "servers/VLKeychainHelpers.h"

#include <iterator>

const QString VLMobileMeServer::HomepageHostDefaultsKey = QStringLiteral("VLMobileMeHomepageHost");
const QString VLMobileMeServer::IDiskHostDefaultsKey = QStringLiteral("VLMobileMeIDiskHost");
const QString VLMobileMeServer::WebHostDefaultsKey = QStringLiteral("VLMobileMeWebHost");
const QString VLMobileMeServer::RSSHostDefaultsKey = QStringLiteral("VLMobileMeRSSHost");
const QString VLMobileMeServer::MemberDefaultsKey = QStringLiteral("iToolsMember");
const QString VLMobileMeServer::CurrentDomainDefaultsKey = QStringLiteral("VLMobileMeCurrentDomain");
const QString VLMobileMeServer::FormerDomainDefaultsKey = QStringLiteral("VLMobileMeFormerDomain");

namespace {

struct FolderKind
{
    const char *folderPath;
    // A reference, not a copy, so a row reads the key itself however the static objects of the
    // program are initialized.
    const QString &hostDefaultsKey;
    const char *builtInHost;
};

// Indexed by the folder kind.
const FolderKind FolderKinds[] = {
    {"/Sites", VLMobileMeServer::HomepageHostDefaultsKey, "homepage.mac.com"},
    {"/Public", VLMobileMeServer::IDiskHostDefaultsKey, "idisk.mac.com"},
    {"/Web/Sites", VLMobileMeServer::WebHostDefaultsKey, "web.me.com"},
    {"/Web/RSS", VLMobileMeServer::RSSHostDefaultsKey, "rss.mac.com"},
};

// The row of a folder kind, or null outside 0 to 3: both -1 and 4 give null. Callers must test the
// answer, as the kind of a record is not range-checked when it is set.
const FolderKind *folderKind(qint32 iDiskFolder)
{
    return iDiskFolder >= 0 && iDiskFolder < qint32(std::size(FolderKinds)) ? &FolderKinds[iDiskFolder]
                                                                            : nullptr;
}

} // namespace

std::shared_ptr<VLMobileMeServer> VLMobileMeServer::mobileMeServer()
{
    return create<VLMobileMeServer>();
}

QString VLMobileMeServer::defaultMemberName()
{
    return VLUserDefaults::standardUserDefaults().stringForKey(MemberDefaultsKey);
}

QString VLMobileMeServer::validateUserName(const QString &userName)
{
    const qsizetype at = userName.indexOf(u'@');
    return at < 0 ? userName : userName.left(at);
}

void VLMobileMeServer::init()
{
    // The base class goes first, so that the protocol, member and name set below are the values
    // that remain.
    VLServer::init();
    setInitialProtocol(VLServerProtocolMobileMe);
    // The defaults of a new record are no steps the user could undo.
    VLUndoRegistrationPause pause(VLLibraryManager::undoManager());
    setUserName(defaultMemberName());
    // Without a library there is nothing to make the name unique against, and the record keeps the
    // name it has.
    if (const std::shared_ptr<VLLibrary> &library = VLLibraryManager::sharedManager().library()) {
        // The library names only an unnamed record after its member.
        setName(QString());
        setName(library->uniqueNameForServer(*this));
    }
}

void VLMobileMeServer::setIDiskFolder(qint32 iDiskFolder)
{
    changeUndoably<VLMobileMeServer>(m_iDiskFolder, iDiskFolder, &VLMobileMeServer::setIDiskFolder,
                                     QT_TRANSLATE_NOOP("VLServer", "Set MobileMe Folder"));
}

QString VLMobileMeServer::currentDomain()
{
    // An empty value counts as unset, so the answer is not empty in either case.
    const QString domain = VLUserDefaults::standardUserDefaults().stringForKey(CurrentDomainDefaultsKey);
    return domain.isEmpty() ? QStringLiteral("me.com") : domain;
}

QString VLMobileMeServer::formerDomain()
{
    const QString domain = VLUserDefaults::standardUserDefaults().stringForKey(FormerDomainDefaultsKey);
    return domain.isEmpty() ? QStringLiteral("mac.com") : domain;
}

QString VLMobileMeServer::serviceHost(qint32 iDiskFolder)
{
    const FolderKind *kind = folderKind(iDiskFolder);
    if (!kind)
        return QString();
    // Read at each call, so a changed user default shows in the addresses without touching the
    // record.
    const QString host = VLUserDefaults::standardUserDefaults().stringForKey(kind->hostDefaultsKey);
    return host.isEmpty() ? QString::fromLatin1(kind->builtInHost) : host;
}

QString VLMobileMeServer::iDiskFolderPath() const
{
    const FolderKind *kind = folderKind(m_iDiskFolder);
    return QString::fromLatin1(kind ? kind->folderPath : "/");
}

QString VLMobileMeServer::iDiskFolderURL() const
{
    const QString host = serviceHost(m_iDiskFolder);
    return host.isEmpty() ? QStringLiteral("/") : QStringLiteral("http://") + host;
}

QString VLMobileMeServer::path() const
{
    return VLString::stringByAppendingPathComponents(iDiskFolderPath(), {VLServer::path()});
}

QUrl VLMobileMeServer::webAddress() const
{
    const QString member = userName().isEmpty() ? defaultMemberName() : userName();
    const QString folder = m_iDiskFolder == 1 ? iDiskFolderPath() : QString();
    return QUrl(QStringLiteral("%1/%2%3/").arg(iDiskFolderURL(), member, folder));
}

QUrl VLMobileMeServer::fullURL() const
{
    // The path begins with "/", which is the separator after the member.
    return QUrl(QStringLiteral("%1/%2%3").arg(iDiskFolderURL(), userName(), path()));
}

QUrl VLMobileMeServer::URL() const
{
    return QUrl(iDiskFolderURL());
}

QUrl VLMobileMeServer::webDAVURL() const
{
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    // Kind 1 is fixed here: the WebDAV address uses the iDisk host whatever folder kind this
    // record has.
    url.setHost(serviceHost(1));
    url.setPath(u'/' + userName());
    return url;
}

QString VLMobileMeServer::password() const
{
    // The secret store is keyed by the member name, so a lookup is allowed only with a name and
    // with saving switched on.
    return heldOrStoredPassword(savePassword() && !userName().isEmpty(),
                                [this] { return VLKeychainMobileMePassword(userName()); });
}

void VLMobileMeServer::setPassword(const QString &password)
{
    if (password == heldPassword())
        return;
    VLServer::setPassword(password);
    // An empty password is not written here, so clearing the field does not overwrite the stored
    // item with an empty one.
    if (mayUseKeychain() && savePassword() && !userName().isEmpty() && !password.isEmpty())
        VLKeychainSetMobileMePassword(userName(), password);
}

QString VLMobileMeServer::description() const
{
    return QStringLiteral("%1 (%2)").arg(QStringLiteral("MobileMe"), userName());
}

std::shared_ptr<VLServer> VLMobileMeServer::makeEmptyCopy() const
{
    return mobileMeServer();
}

void VLMobileMeServer::copyValuesTo(VLServer &copy) const
{
    VLServer::copyValuesTo(copy);
    // The cast relies on the copy having come from makeEmptyCopy(); a record of another class must
    // not be passed in.
    static_cast<VLMobileMeServer &>(copy).setIDiskFolder(m_iDiskFolder);
}
