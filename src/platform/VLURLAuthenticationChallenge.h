#pragma once

#include "VLURLCredential.h"
#include "VLURLProtectionSpace.h"

// A server's request for a log-in during a transfer, and how it is answered.
struct VLURLAuthenticationChallenge
{
    VLURLProtectionSpace protectionSpace;
    // The address's own user and password, else the credential stored for the protection space.
    VLURLCredential proposedCredential;
    // How many answers to this space the server has refused during this transfer.
    int previousFailureCount = 0;

    // The rule every transfer the user started follows: the proposed credential while it has a password and
    // has not failed; the system's own handling for certificates; otherwise the user is asked.
    enum class Handling { UseProposedCredential, PerformDefaultHandling, AskUser };
    Handling handlingForUserTransfer() const;
};

// The answer to a challenge.
struct VLURLChallengeAnswer
{
    enum class Disposition {
        UseCredential,
        // Stored credentials when they have not failed yet; otherwise the server's refusal becomes the
        // response. Certificates are checked and never overridden.
        PerformDefaultHandling,
        // Ends the transfer as cancelled.
        CancelAuthenticationChallenge,
    };

    Disposition disposition = Disposition::PerformDefaultHandling;
    VLURLCredential credential;

    static VLURLChallengeAnswer useCredential(const VLURLCredential &credential)
    {
        return {Disposition::UseCredential, credential};
    }
    static VLURLChallengeAnswer performDefaultHandling() { return {Disposition::PerformDefaultHandling, {}}; }
    static VLURLChallengeAnswer cancel() { return {Disposition::CancelAuthenticationChallenge, {}}; }
};
