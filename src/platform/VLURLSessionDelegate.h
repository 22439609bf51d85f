#pragma once

#include "VLURLAuthenticationChallenge.h"

#include <QUrl>

class VLURLSessionTask;
struct VLURLResponse;

// What a URL session asks its owner while a transfer runs. Both calls come on the main thread, inside the
// transfer, and are answered at once: a caller that must ask the user does so modally before returning.
class VLURLSessionDelegate
{
public:
    virtual ~VLURLSessionDelegate() = default;

    // Before a redirect to newURL (already checked to be http or https) is followed; false ends the task
    // with VLURLError::RedirectRefused. The response is the redirecting one.
    virtual bool willPerformHTTPRedirection(VLURLSessionTask &task, const VLURLResponse &response,
                                            const QUrl &newURL);

    // A log-in asked for by the server. By default: the proposed credential while it has not failed, else
    // the server's refusal becomes the response.
    virtual VLURLChallengeAnswer didReceiveChallenge(VLURLSessionTask &task,
                                                     const VLURLAuthenticationChallenge &challenge);
};
