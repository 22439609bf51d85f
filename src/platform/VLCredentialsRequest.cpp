/*
 * Turns a log-in challenge into an answer, asking the user only when the challenge does not settle
 * the matter by itself. A request is filled from the challenge and handed by reference to the
 * installed presenter, which puts the name and password into it; the request is then read back as
 * a credential. All requests share one presenter slot, and while it is empty a challenge that
 * needs the user is cancelled.
 */
#include "VLCredentialsRequest.h"

#include "VLLog.h"
#include "VLPresenterSlot.h"

namespace {

VLPresenterSlot<VLCredentialsRequest::Presenter> credentialsPresenterSlot;

} // namespace

VLCredentialsRequest VLCredentialsRequest::forChallenge(const QString &message,
                                                       const VLURLAuthenticationChallenge &challenge)
{
    VLCredentialsRequest request;
    request.message = message;
    request.host = challenge.protectionSpace.host;
    request.realm = challenge.protectionSpace.realm;
    request.isEncrypted = challenge.protectionSpace.receivesSecretsEncrypted();
    request.userName = challenge.proposedCredential.user;
    return request;
}

VLURLCredential VLCredentialsRequest::credential() const
{
    return {userName, password,
            saveInKeychain ? VLURLCredential::Persistence::Permanent : VLURLCredential::Persistence::ForSession};
}

VLURLChallengeAnswer VLCredentialsRequest::answerChallengeAskingUser(const QString &message,
                                                                    const VLURLAuthenticationChallenge &challenge)
{
    switch (challenge.handlingForUserTransfer()) {
    case VLURLAuthenticationChallenge::Handling::UseProposedCredential:
        return VLURLChallengeAnswer::useCredential(challenge.proposedCredential);
    case VLURLAuthenticationChallenge::Handling::PerformDefaultHandling:
        return VLURLChallengeAnswer::performDefaultHandling();
    case VLURLAuthenticationChallenge::Handling::AskUser:
        break;
    }
    VLCredentialsRequest request = forChallenge(message, challenge);
    // Everything but Continue cancels, so NoAnswer (-1) ends the transfer just as Cancel (1) does
    // and no half-filled credential is sent.
    if (request.runModal() != Continue)
        return VLURLChallengeAnswer::cancel();
    return VLURLChallengeAnswer::useCredential(request.credential());
}

VLURLChallengeAnswer VLCredentialsRequest::answerChallengeForAddressAskingUser(
    const QUrl &address, const QString &message, const VLURLAuthenticationChallenge &challenge)
{
    // The realm is taken from the challenge itself, so it plays no part in the comparison: scheme,
    // host and port decide. The same host on another port already counts as a different server.
    const VLURLProtectionSpace requested = VLURLProtectionSpace::forURL(address, challenge.protectionSpace.realm);
    if (requested.scheme != challenge.protectionSpace.scheme || requested.host != challenge.protectionSpace.host ||
        requested.port != challenge.protectionSpace.port)
        return VLURLChallengeAnswer::performDefaultHandling();
    return answerChallengeAskingUser(message, challenge);
}

int VLCredentialsRequest::runModal()
{
    // Held as a copy, so the function being run stays alive even if setPresenter replaces the
    // slot's content meanwhile.
    const Presenter current = credentialsPresenterSlot.current();
    if (!current) {
        VLLog::log("No one to answer the log-in request for %@ (%@)", host, realm);
        return NoAnswer;
    }
    return current(*this);
}

VLCredentialsRequest::Presenter VLCredentialsRequest::setPresenter(Presenter newPresenter)
{
    return credentialsPresenterSlot.exchange(std::move(newPresenter));
}
