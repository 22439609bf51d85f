/*
 * Collects what a weblog connection reports as a list of answers, each with a kind that tells
 * which of its other fields were filled. Results and errors are appended through record(), while
 * starts and questions for log-in details just raise counters. A test gets its connection from
 * connectWeblog(), sends a request and calls nextAnswer(), which runs the event loop until the
 * list has grown.
 */
#pragma once

#include "VLTestSupport.h"
#include "weblogs/VLWeblogConnection.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

#include <gtest/gtest.h>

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
        // Filled for the kind "error" alone; the other kinds leave it at 0.
        qint32 requestType = 0;
    };

    QList<Answer> answers;
    int starts = 0;

    // Waits for the next answer, and a moment more to see that no second one follows; the logs (of the peer)
    // explain a wait that timed out.
    Answer nextAnswer(const std::function<QString()> &logs = {})
    {
        // The count is taken on entry, so an answer that is already in the list does not satisfy
        // the wait. Call this right after sending the request, before the event loop runs again.
        const qsizetype count = answers.size();
        EXPECT_TRUE(VLTest::waitUntil([&] { return answers.size() > count; }, std::chrono::seconds(20)))
            << (logs ? logs().toStdString() : std::string());
        VLTest::spinEventLoop(std::chrono::milliseconds(100));
        EXPECT_EQ(answers.size(), count + 1) << "exactly one answer";
        // After a time-out an empty Answer comes back, so the test fails on its expectations
        // instead of reading past the end of the list.
        return answers.size() > count ? answers.at(count) : Answer{};
    }

    // The reference points into the list and may dangle after the next append, so callers fill in
    // the answer at once.
    Answer &record(const QString &kind)
    {
        answers.append(Answer{});
        answers.last().kind = kind;
        return answers.last();
    }

    // Handed out each time the connection asks for log-in details; while it is unset, the
    // connection gets none.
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
        // A category without a "categoryName" adds an empty string, so names keeps the length and
        // order of the list.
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

// A connection to the weblog that reports to the delegate.
inline std::shared_ptr<VLWeblogConnection>
connectWeblog(const std::shared_ptr<VLWeblog> &weblog,
              const std::shared_ptr<RecordingWeblogDelegate> &delegate)
{
    const auto connection = VLWeblogConnection::initWithWeblog(weblog);
    // Set before the connection is handed out, so the caller cannot send a request that nobody
    // records.
    connection->setDelegate(delegate);
    return connection;
}
