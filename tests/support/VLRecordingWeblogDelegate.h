#pragma once

#include "weblogs/VLWeblogConnection.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Every answer a connection gave, in order.
class RecordingWeblogDelegate : public VLWeblogConnectionDelegate
{
public:
    struct Answer
    {
        QString kind;
        VLError error;
        VLWeblogEntryPointer post;
        QList<VLWeblogEntryPointer> posts;
        QStringList names;
        qint32 requestType = 0;
    };

    QList<Answer> answers;
    int starts = 0;

    Answer &record(const QString &kind)
    {
        answers.append(Answer{});
        answers.last().kind = kind;
        return answers.last();
    }

    std::optional<AuthenticationDetails> details;
    int detailsAsked = 0;

    void weblogConnectionDidStart(VLWeblogConnection &) override { ++starts; }
    std::optional<AuthenticationDetails>
    weblogConnectionNeedsAuthenticationDetailsForWeblog(VLWeblogConnection &, VLWeblog &) override
    {
        ++detailsAsked;
        return details;
    }
    void weblogConnectionDidEncounterError(VLWeblogConnection &connection, const VLError &error) override
    {
        Answer &answer = record(QStringLiteral("error"));
        answer.error = error;
        answer.requestType = connection.requestType();
    }
    void weblogConnectionDidGetCategories(VLWeblogConnection &, const QList<QVariantMap> &categories) override
    {
        QStringList names;
        for (const QVariantMap &category : categories)
            names.append(category.value(QStringLiteral("categoryName")).toString());
        record(QStringLiteral("categories")).names = names;
    }
    void weblogConnectionDidGetTags(VLWeblogConnection &, const QStringList &tags) override
    {
        record(QStringLiteral("tags")).names = tags;
    }
    void weblogConnectionDidGetRecentPosts(VLWeblogConnection &,
                                           const QList<VLWeblogEntryPointer> &posts) override
    {
        record(QStringLiteral("recent")).posts = posts;
    }
    void weblogConnectionDidGetPost(VLWeblogConnection &, const VLWeblogEntryPointer &post) override
    {
        record(QStringLiteral("post")).post = post;
    }
    void weblogConnectionDidUpdatePost(VLWeblogConnection &, const VLWeblogEntryPointer &post) override
    {
        record(QStringLiteral("updated")).post = post;
    }
    void weblogConnectionDidDeletePostWithID(VLWeblogConnection &, const QString &postID) override
    {
        record(QStringLiteral("deleted")).names = QStringList{postID};
    }
};
