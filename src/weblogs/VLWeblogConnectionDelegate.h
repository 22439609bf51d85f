#pragma once

#include "VLWeblogEntry.h"

#include "platform/VLError.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

class VLWeblog;
class VLWeblogConnection;

// What a weblog connection tells its owner. Every method is optional (the defaults do nothing). Results and
// errors arrive on the main thread, exactly one per accepted operation; the connection has brought its
// weblog record up to date before each result.
class VLWeblogConnectionDelegate
{
public:
    struct AuthenticationDetails
    {
        QString userName;
        QString password;
    };

    virtual ~VLWeblogConnectionDelegate() = default;

    // A request is about to be handed to the network.
    virtual void weblogConnectionDidStart(VLWeblogConnection &) {}
    // The record lacks a user name or password that an operation needs; asked synchronously, inside the
    // operation. None: the delegate has nothing to offer.
    virtual std::optional<AuthenticationDetails>
    weblogConnectionNeedsAuthenticationDetailsForWeblog(VLWeblogConnection &, VLWeblog &)
    {
        return std::nullopt;
    }
    virtual void weblogConnectionDidEncounterError(VLWeblogConnection &, const VLError &) {}
    virtual void weblogConnectionDidGetCategories(VLWeblogConnection &, const QList<QVariantMap> &) {}
    virtual void weblogConnectionDidGetTags(VLWeblogConnection &, const QStringList &) {}
    // The record's known posts after they were replaced by the answer's.
    virtual void weblogConnectionDidGetRecentPosts(VLWeblogConnection &, const QList<VLWeblogEntryPointer> &)
    {
    }
    // A fetched or newly created post.
    virtual void weblogConnectionDidGetPost(VLWeblogConnection &, const VLWeblogEntryPointer &) {}
    virtual void weblogConnectionDidUpdatePost(VLWeblogConnection &, const VLWeblogEntryPointer &) {}
    virtual void weblogConnectionDidDeletePostWithID(VLWeblogConnection &, const QString &) {}
};
