#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <functional>

// Posts ping requests over HTTP(S) from the main thread: no cookies, no cache and no stored credentials,
// certificates verified, Content-Type "text/xml" (which every XML-RPC server expects), and at most 60 s
// without data before a request is given up.
class VLPingSender
{
public:
    struct Outcome
    {
        // An HTTP answer came back (whatever its status); answer is its body.
        bool answered = false;
        QByteArray answer;
        // Why the ping did not go through or was refused; empty when the service took it.
        QString failureReason;
    };
    using Completion = std::function<void(const Outcome &)>;

    // Returns at once; the completion runs later on the main thread, once. A URL that is not http or https
    // (it comes from synced or imported data) is refused without a connection. Main thread.
    static void post(const QUrl &url, const QByteArray &body, Completion completion);
};
