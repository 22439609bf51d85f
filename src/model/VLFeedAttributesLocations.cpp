// Where the feed's images and enclosures are published: the servers that apply, the checks that keep a
// separate server from being the feed server itself, and the addresses the files will have.

#include "VLFeedAttributes.h"

#include "model/VLURLExtensions.h"
#include "servers/VLServer.h"

// The folder's address on the server's web address, ending in "/"; none without a web address.
QString VLFeedAttributes::folderURLPreview(const std::shared_ptr<VLServer> &server, const QString &folder)
{
    // A missing server and a server without a web address end the same way, in an empty string.
    const QUrl webAddress = server ? server->webAddress() : QUrl();
    if (webAddress.isEmpty())
        return {};
    // The folder is handed over as a single component, even when it is a path of several folders.
    QUrl url = VLURLExtensions::URLByAppendingPathComponents(webAddress, {folder});
    // The slash belongs to the path, ahead of any query the web address has.
    if (!url.path().endsWith(u'/'))
        url.setPath(url.path() + u'/');
    return VLURLExtensions::tidyAbsoluteString(url);
}

// The separate server wins over the feed server. The result is null when neither is set, so
// callers have to check it.
std::shared_ptr<VLServer> VLFeedAttributes::defaultImagesServer() const
{
    return m_imagesServer ? m_imagesServer : m_server;
}

std::shared_ptr<VLServer> VLFeedAttributes::defaultEnclosuresServer() const
{
    return m_enclosuresServer ? m_enclosuresServer : m_server;
}

// Runs before the feed server changes and clears a separate server that is the same object as the
// proposed one. With the feed on A and images on B, proposing B clears the images server; once B
// is stored, the fallback still leads images to B. The proposal itself is left alone and is
// accepted in every case.
bool VLFeedAttributes::validateServer(std::shared_ptr<VLServer> &server, VLError *)
{
    if (!server)
        return true;
    if (server == m_imagesServer)
        setImagesServer(nullptr);
    // Not an else branch, because one server can serve both images and enclosures.
    if (server == m_enclosuresServer)
        setEnclosuresServer(nullptr);
    return true;
}

// Turns a proposal of the feed server into none, through the reference, instead of refusing it.
// Images still go to the same server by the fallback, and they follow when the feed server changes
// later.
bool VLFeedAttributes::validateImagesServer(std::shared_ptr<VLServer> &server, VLError *)
{
    if (server && server == m_server)
        server = nullptr;
    return true;
}

bool VLFeedAttributes::validateEnclosuresServer(std::shared_ptr<VLServer> &server, VLError *)
{
    if (server && server == m_server)
        server = nullptr;
    return true;
}

QString VLFeedAttributes::imagesPathURLPreview() const
{
    // Uses the server in effect, so the preview also changes with the feed server. The "server"
    // row in didChangeKey() covers that.
    return folderURLPreview(defaultImagesServer(), m_imagesPath);
}

QString VLFeedAttributes::enclosuresPathURLPreview() const
{
    return folderURLPreview(defaultEnclosuresServer(), m_enclosuresPath);
}

// The token returned is what removeDerivedValueObserver() needs to take the observer away again.
qint64 VLFeedAttributes::addDerivedValueObserver(DerivedValueObserver observer)
{
    return m_derivedValueObservers.add(std::move(observer));
}

void VLFeedAttributes::removeDerivedValueObserver(qint64 token)
{
    m_derivedValueObservers.remove(token);
}

// Tells the observers which computed values may have changed along with the stored one. The key
// itself isn't passed on to them.
void VLFeedAttributes::didChangeKey(const QString &key)
{
    static const QString publishFutureItemsAction = QStringLiteral("publishFutureItemsAction");
    static const QString absoluteFilename = QStringLiteral("absoluteFilename");
    static const QString defaultImagesServer = QStringLiteral("defaultImagesServer");
    static const QString defaultEnclosuresServer = QStringLiteral("defaultEnclosuresServer");
    static const QString feedURLPreview = QStringLiteral("feedURLPreview");
    static const QString imagesPathURLPreview = QStringLiteral("imagesPathURLPreview");
    static const QString enclosuresPathURLPreview = QStringLiteral("enclosuresPathURLPreview");
    static const QString exampleRedirectURLString = QStringLiteral("exampleRedirectURLString");
    // The lookup goes one step deep, so each row has to name indirect dependents too. "server"
    // lists imagesPathURLPreview itself, although that value depends on it through
    // defaultImagesServer.
    static const QHash<QString, QStringList> dependents{
        {QStringLiteral("server"),
         {publishFutureItemsAction, defaultImagesServer, defaultEnclosuresServer, feedURLPreview,
          imagesPathURLPreview, enclosuresPathURLPreview}},
        {QStringLiteral("filename"), {absoluteFilename}},
        {QStringLiteral("serverPath"), {feedURLPreview}},
        {QStringLiteral("serverFilename"), {feedURLPreview}},
        {QStringLiteral("imagesServer"), {defaultImagesServer, imagesPathURLPreview}},
        {QStringLiteral("imagesPath"), {imagesPathURLPreview}},
        {QStringLiteral("enclosuresServer"), {defaultEnclosuresServer, enclosuresPathURLPreview}},
        {QStringLiteral("enclosuresPath"), {enclosuresPathURLPreview}},
        {QStringLiteral("redirectEnclosureURLs"), {exampleRedirectURLString}},
        {QStringLiteral("enclosuresRedirectURL"), {exampleRedirectURLString}},
        {QStringLiteral("includeSchemeInRedirectedURLs"), {exampleRedirectURLString}},
    };
    // A key without a row gives an empty list, so nobody is notified.
    for (const QString &dependent : dependents.value(key))
        m_derivedValueObservers.notify(dependent);
}
