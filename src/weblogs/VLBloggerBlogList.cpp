/*
 * Fetches the account's blogs through the shared Blogger service and turns the JSON answer into
 * blog objects. blogsFromAnswer only reads JSON and needs no network; fetchBlogsOfSelf feeds it
 * the answer and passes on either a list or an error.
 */
#include "VLBloggerBlogList.h"

#include "VLBloggerAuthorization.h"
#include "VLBloggerBlog.h"
#include "VLBloggerService.h"
#include "VLWeblogConnection.h"

#include <QJsonArray>

std::optional<QList<std::shared_ptr<VLBloggerBlog>>> VLBloggerBlogList::blogsFromAnswer(const QJsonObject &answer)
{
    const QJsonValue items = answer.value(QStringLiteral("items"));
    // An answer without "items" gives an empty list, not a failure; "items" of another type, null
    // included, gives none.
    if (!items.isUndefined() && !items.isArray())
        return std::nullopt;
    QList<std::shared_ptr<VLBloggerBlog>> blogs;
    for (const QJsonValue &value : items.toArray()) {
        // An entry that is not an object reads as an empty one, so it has no identifier and is
        // skipped like any other without one.
        const QJsonObject item = value.toObject();
        const QString identifier = item.value(QStringLiteral("id")).toString();
        if (identifier.isEmpty())
            continue;
        blogs.append(VLBloggerBlog::bloggerBlogWithName(item.value(QStringLiteral("name")).toString(),
                                                        QUrl(item.value(QStringLiteral("url")).toString()), identifier));
    }
    return blogs;
}

void VLBloggerBlogList::fetchBlogsOfSelf(const VLBloggerAuthorization &authorization, Handler handler)
{
    VLBloggerService &service = VLBloggerService::sharedService();
    // Must come before the query, which checks the token's expiry as soon as it starts.
    service.setAuthorization(authorization);
    service.listBlogsOfSelf([handler = std::move(handler)](const QJsonObject &answer, const VLError &error) {
        if (!error.isNull()) {
            handler(std::nullopt, error);
            return;
        }
        const auto blogs = blogsFromAnswer(answer);
        if (!blogs) {
            handler(std::nullopt, VLWeblogConnection::errorWithCode(VLWeblogConnection::UnreadableAnswerError));
            return;
        }
        handler(blogs, VLError());
    });
}
