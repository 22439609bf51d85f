/*
 * Makes the connection that fits a weblog's protocol, words the errors of the connection domain,
 * and holds the fallback operations, which send nothing. initWithWeblog picks the class, then
 * fills in the weblog and the logging flag and writes the header, so the caller still has to set
 * the delegate. The operations here serve a connection whose class does not override them: they
 * record the request type and answer false. Error texts come from one table keyed by code, except
 * those for the unreadable token and for HTTP statuses.
 */
#include "VLWeblogConnection.h"

#include "VLAtomWeblogConnection.h"
#include "VLBloggerWeblogConnection.h"
#include "VLMetaWeblogConnection.h"
#include "VLWeblog.h"
#include "VLWeblogSettings.h"

#include "platform/VLURLError.h"
#include "publishing/VLPublishLogController.h"

#include <QCoreApplication>

const QString VLWeblogConnection::ErrorDomain = QStringLiteral("WeblogConnection");

namespace {

// The context is part of the lookup key: a translation filed under another context is not found,
// and the source text comes back instead.
QString connectionTr(const char *text)
{
    return QCoreApplication::translate("VLWeblogConnection", text);
}

QString messageForCode(qint64 code)
{
    switch (code) {
    case VLWeblogConnection::RequestInProgressError:
        return connectionTr("Unable to send a new request to the blog because one is already in progress.");
    case VLWeblogConnection::UnreadableAnswerError:
        return connectionTr("The blog's answer could not be read.");
    case VLWeblogConnection::PostUnavailableError:
        return connectionTr("Unable to retrieve post.");
    case VLWeblogConnection::BloggerTokenUnavailableError:
        return connectionTr("Unable to obtain authentication token from Blogger.");
    case VLWeblogConnection::AutoDetectionError:
        return connectionTr("Cannot auto-detect the weblog's settings.");
    case VLWeblogConnection::TagsUnavailableError:
        return connectionTr("Cannot get tags from this blog.");
    case VLWeblogConnection::IncompleteCredentialsError:
        // Spelled as peers and scripts have always seen it.
        return connectionTr("Incompete authorization credentials supplied.");
    // A code outside the enum, such as 10004, still makes an error, but with an empty message.
    default:
        return {};
    }
}

} // namespace

VLError VLWeblogConnection::errorWithCode(qint64 code)
{
    return VLError::withDescription(ErrorDomain, code, messageForCode(code));
}

// Shares its code with the token that could not be obtained, so a caller testing the code treats
// both alike; only the text differs.
VLError VLWeblogConnection::bloggerTokenUnreadableError()
{
    return VLError::withDescription(ErrorDomain, BloggerTokenUnavailableError,
                                    connectionTr("Unable to parse authentication token from Blogger."));
}

VLError VLWeblogConnection::errorForHTTPStatus(int statusCode)
{
    // Translating before the values go in keeps the translation key constant. Status 404 becomes
    // code 404, which cannot be mistaken for the domain's own codes, as those start at 10001.
    return VLError::withDescription(
        ErrorDomain, statusCode,
        VLLog::format(connectionTr("The blog request failed with the error: %@ (%ld)"),
                      {VLURLError::localizedStringForStatusCode(statusCode), QString::number(statusCode)}));
}

std::shared_ptr<VLWeblogConnection>
VLWeblogConnection::initWithWeblog(const std::shared_ptr<VLWeblog> &weblog)
{
    const qint64 protocol = weblog->weblogProtocol();
    std::shared_ptr<VLWeblogConnection> connection;
    const char *className = "VLWeblogConnection";
    // Relies on the numbering of the protocols: 0, 1 and 2 stop here, 3 and 4 match the next two
    // branches, and a value such as 5 falls through to the base class.
    if (protocol >= VLWeblog::MetaWeblogProtocol && protocol <= VLWeblog::MovableTypeProtocol) {
        connection.reset(new VLMetaWeblogConnection);
        className = "VLMetaWeblogConnection";
    } else if (protocol == VLWeblog::AtomProtocol) {
        connection.reset(new VLAtomWeblogConnection);
        className = "VLAtomWeblogConnection";
    } else if (protocol == VLWeblog::BloggerProtocol) {
        connection.reset(new VLBloggerWeblogConnection);
        className = "VLBloggerWeblogConnection";
    } else {
        connection.reset(new VLWeblogConnection);
    }
    connection->m_weblog = weblog;
    // Must come before the trace below, which drops its line while the flag still has its initial
    // false. writeLineToLog ignores the flag, so the header is written either way.
    connection->m_loggingEnabled = VLWeblogSettings::weblogLogging();
    connection->trace("Creating weblog connection of class: %@", className);
    connection->writeLineToLog(QStringLiteral("**********"));
    connection->writeLineToLog(VLLog::format(QStringLiteral("Opening connection to blog: %@\n%@"),
                                             {weblog->name(), weblog->description()}));
    return connection;
}

void VLWeblogConnection::writeLineToLog(const QString &line) const
{
    VLPublishLogController::sharedLogController().writeLineToLog(line);
}

// As in the other fallbacks below, the caller's error is left as it was, so this false carries no
// reason.
bool VLWeblogConnection::getCategories(VLError *)
{
    setRequestType(GetCategoriesRequest);
    return false;
}

bool VLWeblogConnection::getTags(VLError *)
{
    setRequestType(GetTagsRequest);
    return false;
}

bool VLWeblogConnection::getRecentPosts(VLError *)
{
    setRequestType(GetRecentPostsRequest);
    return false;
}

bool VLWeblogConnection::getPostWithID(const QString &, VLError *)
{
    setRequestType(GetPostRequest);
    return false;
}

bool VLWeblogConnection::newPost(const VLWeblogEntryPointer &, VLError *)
{
    setRequestType(NewPostRequest);
    return false;
}

bool VLWeblogConnection::updatePost(const VLWeblogEntryPointer &, VLError *)
{
    setRequestType(UpdatePostRequest);
    return false;
}

bool VLWeblogConnection::deletePost(const VLWeblogEntryPointer &, VLError *)
{
    setRequestType(DeletePostRequest);
    return false;
}
