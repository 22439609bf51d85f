#pragma once

#include "VLURLAuthenticationChallenge.h"

#include <QString>
#include <QUrl>

#include <functional>

// A modal request to the user for a user name and a password, beside VLAlert: the engine asks; whoever shows
// windows answers (the shared log-in prompt in the program, a script in tests). Main thread.
struct VLCredentialsRequest
{
    // What the user is asked and where the answer goes.
    QString message;
    QString host;
    QString realm;
    // Whether the password travels encrypted (https); the prompt warns when it does not.
    bool isEncrypted = true;
    // In: the user name to prefill. Out, after Continue: what the user typed.
    QString userName;
    QString password;
    bool saveInKeychain = false;

    // The request for a log-in challenge: its host and realm, whether the space is https, and the user of the
    // proposed credential.
    static VLCredentialsRequest forChallenge(const QString &message, const VLURLAuthenticationChallenge &challenge);
    // What the user entered, to be kept permanently when they asked for it and for the session otherwise.
    VLURLCredential credential() const;

    // Answers a challenge of a transfer the user started: the proposed credential while it has a password and
    // has not failed, the system's handling for certificates, otherwise the user is asked with the message
    // (Cancel, or nobody to ask, cancels the transfer).
    static VLURLChallengeAnswer answerChallengeAskingUser(const QString &message,
                                                          const VLURLAuthenticationChallenge &challenge);
    // The same for a transfer of one address, whose log-ins are asked only for that address's own server: a
    // server a redirect leads to gets the system's handling, never a password typed for the address.
    static VLURLChallengeAnswer answerChallengeForAddressAskingUser(const QUrl &address, const QString &message,
                                                                    const VLURLAuthenticationChallenge &challenge);

    enum Answer { Continue = 0, Cancel = 1 };
    // Continue or Cancel; NoAnswer when nobody can be asked.
    static constexpr int NoAnswer = -1;
    int runModal();

    using Presenter = std::function<int(VLCredentialsRequest &)>;
    // Installs who answers; answers the one installed before.
    static Presenter setPresenter(Presenter presenter);
};
