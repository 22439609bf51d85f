/*
 * A delegate that overrides neither call lets each redirect it is shown go ahead and leaves
 * log-ins to the default handling.
 */
#include "VLURLSessionDelegate.h"

bool VLURLSessionDelegate::willPerformHTTPRedirection(VLURLSessionTask &, const VLURLResponse &, const QUrl &)
{
    return true;
}

VLURLChallengeAnswer VLURLSessionDelegate::didReceiveChallenge(VLURLSessionTask &,
                                                               const VLURLAuthenticationChallenge &)
{
    return VLURLChallengeAnswer::performDefaultHandling();
}
