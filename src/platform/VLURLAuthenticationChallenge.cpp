/*
 * Chooses the answer to a log-in challenge by testing the proposed password first and the
 * certificate case second, so that asking the user is what remains.
 */
#include "VLURLAuthenticationChallenge.h"

VLURLAuthenticationChallenge::Handling VLURLAuthenticationChallenge::handlingForUserTransfer() const
{
    if (previousFailureCount == 0 && proposedCredential.hasPassword())
        return Handling::UseProposedCredential;
    if (protectionSpace.authenticationMethod == VLURLProtectionSpace::AuthenticationMethod::ServerTrust)
        return Handling::PerformDefaultHandling;
    return Handling::AskUser;
}
