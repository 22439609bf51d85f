// Detecting a weblog's settings from its home page: the Atom publishing link, else the RSD document.

#include "VLWeblogConnection.h"

#include "VLWeblog.h"
#include "VLWeblogAddresses.h"
#include "VLWeblogSettings.h"

#include "model/VLLibraryManager.h"
#include "platform/VLURLSession.h"
#include "platform/VLUndoManager.h"
#include "platform/VLXML.h"

#include <QPointer>

namespace {

// One loader for every detection, made on first use; the last task is remembered, an earlier one is left
// to end on its own.
VLURLSession &detectionSession()
{
    // Allocated once and never deleted, so no destructor runs for it at program exit.
    static VLURLSession *session = new VLURLSession;
    return *session;
}

QPointer<VLURLSessionTask> &lastDetectionTask()
{
    // A QPointer becomes null when its task is deleted, so a finished task leaves no dangling
    // pointer here.
    static QPointer<VLURLSessionTask> task;
    return task;
}

// Calls the handler once at most, whatever path the detection takes.
struct DetectionReply
{
    VLWeblogConnection::AutoDetectionHandler handler;

    void operator()(const std::shared_ptr<VLWeblog> &weblog, const VLError &error)
    {
        if (!handler)
            return;
        // The handler is moved out before it runs, so a call that comes back in while it is
        // running finds none and returns. A moved-from std::function has no guaranteed state,
        // hence the explicit reset.
        const VLWeblogConnection::AutoDetectionHandler call = std::move(handler);
        handler = nullptr;
        call(weblog, error);
    }
};
using DetectionReplyPointer = std::shared_ptr<DetectionReply>;

// Loads the address; the completion gets the address the answer came from (after redirects), the body
// and the transport error, with undo registration paused: detected records are no step of the user's.
using FetchCompletion =
    std::function<void(const QUrl &answerURL, const QByteArray &data, const VLError &error)>;
void fetch(const QUrl &url, FetchCompletion completion)
{
    lastDetectionTask() = detectionSession().dataTaskWithRequest(
        VLURLRequest(url), [url, completion = std::move(completion)](
                               const QByteArray &data, const VLURLResponse &response, const VLError &error) {
            // The pause lasts until the completion returns. It therefore covers the setters called
            // on the new weblog and also the caller's handler, which runs inside the completion.
            const VLUndoRegistrationPause pause(VLLibraryManager::undoManager());
            // Relative links in the body are resolved against this address, so after a redirect it
            // has to be the final one; the requested address serves only when the response carries
            // none.
            completion(response.url.isEmpty() ? url : response.url, data, error);
        });
}

// Builds the record for an Atom publishing link. The software setter also sets the protocol, so
// the protocol is not set separately here.
std::shared_ptr<VLWeblog> weblogFromAtomLink(const QUrl &endpoint, const QString &title)
{
    const std::shared_ptr<VLWeblog> weblog = VLWeblog::weblog();
    weblog->setEndpointURL(endpoint);
    const QString address = endpoint.toString(QUrl::FullyEncoded);
    const QString service = VLWeblogSettings::bloggerServiceURL();
    if (address.startsWith(service)) {
        weblog->setWeblogSoftware(VLWeblog::BloggerSoftware);
        // Compared, not only counted: only an address below the feeds folder names a blog.
        const QString feedsPrefix = service + QStringLiteral("/feeds/");
        // If the part after the feeds prefix is "123/posts/default", the blog ID is "123". An
        // address outside the feeds folder, or one with no slash after the ID, sets a null blog ID
        // in place of the default "1".
        const QString rest = address.startsWith(feedsPrefix) ? address.mid(feedsPrefix.size()) : QString();
        weblog->setBlogID(rest.contains(QLatin1Char('/')) ? rest.left(rest.indexOf(QLatin1Char('/')))
                                                          : QString());
    } else {
        weblog->setWeblogSoftware(VLWeblog::GenericAtomSoftware);
    }
    weblog->setName(title);
    return weblog;
}

// API names accepted from an RSD document, compared exactly and with case. Each has its own code
// in weblogSoftwareForAPIName, which readRSD relies on when the engine name tells it nothing; a
// name added here needs a code there too.
const QStringList &detectableAPIs()
{
    static const QStringList names{QStringLiteral("WordPress"), QStringLiteral("Atom"),
                                   QStringLiteral("MovableType"), QStringLiteral("MetaWeblog")};
    return names;
}

// Replies with a weblog for the first API in document order that is detectable, marked preferred
// and has a usable link. A document that cannot be parsed gives the parser's error, and one
// without such an API gives AutoDetectionError.
void readRSD(const QUrl &rsdURL, const QByteArray &data, const QString &title,
             const DetectionReplyPointer &reply)
{
    VLError error;
    // An RSD document is XML; read as leniently as a page is, its names keep their case.
    const std::optional<VLXMLDocument> document =
        VLXMLDocument::documentWithData(data, VLXMLDocument::Repair, &error);
    if (!document) {
        (*reply)(nullptr, error);
        return;
    }
    const VLXMLElement root = document->firstChildForName(QStringLiteral("rsd"));
    const VLXMLElement service = root.firstChildForName(QStringLiteral("service"));
    for (const VLXMLElement &api :
         service.firstChildForName(QStringLiteral("apis")).childElementsNamed(QStringLiteral("api"))) {
        // Only the literal "true" counts as preferred; an entry that lacks the attribute is passed
        // over even if it is the only one.
        if (!detectableAPIs().contains(api.attributeValue(QStringLiteral("name"))) ||
            api.attributeValue(QStringLiteral("preferred")) != QLatin1String("true"))
            continue;
        // Resolved against the RSD document's own address, which can lie on another host or path
        // than the home page.
        const QUrl endpoint = VLWeblogAddresses::linkedURL(rsdURL, api.attributeValue(QStringLiteral("apiLink")));
        if (endpoint.isEmpty())
            continue;
        const std::shared_ptr<VLWeblog> weblog = VLWeblog::weblog();
        const QString engineName = service.firstChildForName(QStringLiteral("engineName")).stringValue();
        if (!engineName.isEmpty())
            weblog->setWeblogSoftware(VLWeblog::weblogSoftwareForEngineName(engineName));
        // The engine name takes precedence and the API name is the fallback. Engine "WordPress"
        // with API "MetaWeblog" gives software 1, not 1001; an engine outside the table with API
        // "MovableType" gives 1000.
        if (weblog->weblogSoftware() == VLWeblog::UnknownSoftware)
            weblog->setWeblogSoftware(
                VLWeblog::weblogSoftwareForAPIName(api.attributeValue(QStringLiteral("name"))));
        weblog->setEndpointURL(endpoint);
        // A Drupal weblog gets the fixed ID "blog" whatever the document states. This test needs
        // the software to be settled, so it must stay below the two steps above.
        weblog->setBlogID(weblog->weblogSoftware() == VLWeblog::DrupalSoftware
                              ? QStringLiteral("blog")
                              : api.attributeValue(QStringLiteral("blogID")));
        weblog->setName(title);
        (*reply)(weblog, {});
        return;
    }
    (*reply)(nullptr, VLWeblogConnection::errorWithCode(VLWeblogConnection::AutoDetectionError));
}

// Looks for an Atom publishing link among all head links before considering any RSD link, so Atom
// wins even when it stands later in the page. The RSD path needs a second load and replies only
// when that ends.
void readHomePage(const QUrl &pageURL, const QByteArray &data, const DetectionReplyPointer &reply)
{
    VLError error;
    const std::optional<VLXMLDocument> page = VLXMLDocument::documentWithHTMLData(data, &error);
    if (!page) {
        (*reply)(nullptr, error);
        return;
    }
    const VLXMLElement titleElement = page->rootElement()
                                          .firstChildForName(QStringLiteral("head"))
                                          .firstChildForName(QStringLiteral("title"));
    // A page without a title element yields a null title, which is handed on as the weblog's name.
    const QString title = titleElement ? titleElement.stringValue() : QString();

    const QList<VLXMLElement> links = VLWeblogAddresses::headLinks(*page);
    for (const VLXMLElement &link : links) {
        if (link.attributeValue(QStringLiteral("rel")) != QLatin1String("service.post") ||
            link.attributeValue(QStringLiteral("type")) != QLatin1String("application/atom+xml"))
            continue;
        const QUrl endpoint = VLWeblogAddresses::linkedURL(pageURL, link.attributeValue(QStringLiteral("href")));
        // A link whose address is unusable is skipped, and the search goes on with the next one.
        if (!endpoint.isEmpty()) {
            (*reply)(weblogFromAtomLink(endpoint, title), {});
            return;
        }
    }
    for (const VLXMLElement &link : links) {
        if (link.attributeValue(QStringLiteral("type")) != QLatin1String("application/rsd+xml") ||
            link.attributeValue(QStringLiteral("rel")) != QLatin1String("EditURI"))
            continue;
        const QUrl rsdURL = VLWeblogAddresses::linkedURL(pageURL, link.attributeValue(QStringLiteral("href")));
        if (rsdURL.isEmpty())
            continue;
        // The shared reply is captured by value and so stays alive until the second load ends. A
        // failure of that load ends the detection; later RSD links are not tried.
        fetch(rsdURL, [title, reply](const QUrl &answerURL, const QByteArray &rsd, const VLError &failure) {
            if (!failure.isNull())
                (*reply)(nullptr, failure);
            else
                readRSD(answerURL, rsd, title, reply);
        });
        // Leaves while the load is still under way. Falling through to the error below would use
        // up the single reply, and the RSD result would then be dropped.
        return;
    }
    (*reply)(nullptr, VLWeblogConnection::errorWithCode(VLWeblogConnection::AutoDetectionError));
}

} // namespace

// Starts the detection and returns before the result is known. The home page is fetched and read
// first, and its links decide whether an RSD document is fetched as well. Failures reach the
// handler as a null weblog with an error.
void VLWeblogConnection::autoDetectWeblogForURL(const QUrl &url, AutoDetectionHandler handler)
{
    // Shared by the completions of both loads, so the one-call rule holds for the detection as a
    // whole and not for each load.
    auto reply = std::make_shared<DetectionReply>();
    reply->handler = std::move(handler);
    fetch(url, [reply](const QUrl &answerURL, const QByteArray &data, const VLError &error) {
        if (!error.isNull())
            (*reply)(nullptr, error);
        else
            readHomePage(answerURL, data, reply);
    });
}
