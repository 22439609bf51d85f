/*
 * Plays the delegate of a URL session for tests: each redirect and each challenge is stored, then
 * answered from a public field that the test may change between requests. Left as it is, it
 * follows redirects and leaves challenges to the default handling.
 */
#pragma once

#include "platform/VLURLSessionDelegate.h"

#include <QList>
#include <QUrl>

#include <functional>

// Answers a URL session's questions by script and records them.
class VLScriptedURLSessionDelegate : public VLURLSessionDelegate
{
public:
    std::function<VLURLChallengeAnswer(const VLURLAuthenticationChallenge &)> answerChallenge =
        [](const VLURLAuthenticationChallenge &) { return VLURLChallengeAnswer::performDefaultHandling(); };
    bool allowRedirects = true;
    QList<VLURLAuthenticationChallenge> challenges;
    QList<QUrl> redirects;

    bool willPerformHTTPRedirection(VLURLSessionTask &, const VLURLResponse &, const QUrl &newURL) override
    {
        redirects.append(newURL);
        return allowRedirects;
    }
    VLURLChallengeAnswer didReceiveChallenge(VLURLSessionTask &, const VLURLAuthenticationChallenge &challenge) override
    {
        // Stored first, so the script can count the challenges, itself included, and answer a
        // second attempt differently.
        challenges.append(challenge);
        return answerChallenge(challenge);
    }
};
