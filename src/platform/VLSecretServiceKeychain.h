#pragma once

#include "VLKeychain.h"

#include <QThread>

#include <functional>

namespace QKeychain {
class Job;
}

// The desktop's Secret Service (gnome-keyring and the like) through QtKeychain. An entry is a QtKeychain
// item whose "server" attribute is the entry's service and whose "user" attribute is its account. Secrets
// are written as text, so that other tools (secret-tool) read them as they are; there is no fallback to a
// file when the service cannot be reached.
//
// QtKeychain's jobs are asynchronous, keep one process-wide queue on the thread of the first job, and get
// their answers through the event loop of the thread that started them. So every job runs on one thread
// owned by this object, with its own event loop, and a process has a single such store. A caller on any
// thread, the main thread included, hands the job over and blocks until the answer without running an event
// loop of its own: nothing the job needs runs on the caller's thread.
class VLSecretServiceKeychain : public VLKeychain
{
public:
    VLSecretServiceKeychain();
    ~VLSecretServiceKeychain() override;
    VLSecretServiceKeychain(const VLSecretServiceKeychain &) = delete;
    VLSecretServiceKeychain &operator=(const VLSecretServiceKeychain &) = delete;

    Status find(const Entry &entry, QByteArray *secret) override;
    Status store(const Entry &entry, const QByteArray &secret) override;
    Status remove(const Entry &entry) override;
    // Those of the calling thread's last failure, so that concurrent callers do not read each other's.
    int lastErrorCode() const override;
    QString lastErrorText() const override;

    struct Answer
    {
        Status status = Status::Failed;
        QByteArray data;
        int code = 0;
        QString text;
    };

private:
    // Runs the job that makeJob makes on the store's thread and waits for its end.
    Answer run(std::function<QKeychain::Job *()> makeJob);

    QThread m_thread;
    QObject *m_context; // lives on m_thread, which deletes it when it ends
};
