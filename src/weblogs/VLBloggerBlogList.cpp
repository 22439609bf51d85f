#include "VLBloggerBlogList.h"

#include "VLBloggerAuthorization.h"
#include "VLBloggerBlog.h"
#include "VLWeblogConnection.h"
#include "VLWeblogSettings.h"

#include "platform/VLURLSession.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

std::optional<QList<std::shared_ptr<VLBloggerBlog>>> VLBloggerBlogList::blogsFromAnswer(const QByteArray &data)
{
    const QJsonDocument document = QJsonDocument::fromJson(data);
    if (!document.isObject())
        return std::nullopt;
    QList<std::shared_ptr<VLBloggerBlog>> blogs;
    for (const QJsonValue &value : document.object().value(QStringLiteral("items")).toArray()) {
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
    QUrl address = VLWeblogSettings::bloggerAPIURL();
    address.setPath(address.path() + QStringLiteral("/users/self/blogs"));
    VLURLRequest request(address);
    request.setHeader("Authorization", "Bearer " + authorization.accessToken.toUtf8());
    // One session per fetch: it goes with the answer.
    auto *session = new VLURLSession;
    session->dataTaskWithRequest(request, [session, handler = std::move(handler)](const QByteArray &data,
                                                                                   const VLURLResponse &response,
                                                                                   const VLError &error) {
        session->deleteLater();
        if (!error.isNull()) {
            handler(std::nullopt, error);
            return;
        }
        if (response.statusCode >= 400) {
            handler(std::nullopt, VLWeblogConnection::errorForHTTPStatus(response.statusCode));
            return;
        }
        const auto blogs = blogsFromAnswer(data);
        if (!blogs) {
            handler(std::nullopt, VLWeblogConnection::errorWithCode(VLWeblogConnection::UnreadableAnswerError));
            return;
        }
        handler(blogs, VLError());
    });
}
