/*
 * Turns each find, store or remove into a QtKeychain job, runs it on the object's own thread and
 * blocks the caller on a future until the job has reported. The job's error and text are mapped to
 * a keychain status on that thread, and the answer travels back through a shared promise. A failed
 * answer is then kept per calling thread, which is where the last error code and text are read
 * from. Calls must not come from the store's own thread, which would then wait for itself.
 */
#include "VLSecretServiceKeychain.h"

#include <QAbstractEventDispatcher>
#include <QStringDecoder>

#include <qt6keychain/keychain.h>

#include <future>

namespace {

// Written on the caller's thread after the wait, not on the store's thread. A success leaves it
// untouched, so it is meaningful only right after a call that failed.
thread_local VLSecretServiceKeychain::Answer lastFailure;

VLKeychain::Status statusForError(QKeychain::Error error, const QString &text)
{
    switch (error) {
    case QKeychain::NoError:
        return VLKeychain::Status::Found;
    case QKeychain::EntryNotFound:
        return VLKeychain::Status::NotFound;
    case QKeychain::NoBackendAvailable:
    case QKeychain::NotImplemented:
        return VLKeychain::Status::NoBackend;
    case QKeychain::AccessDeniedByUser:
        return VLKeychain::Status::Cancelled;
    case QKeychain::AccessDenied:
        // libsecret's "is locked" arrives as a denied access.
        return text.contains(QLatin1String("locked"), Qt::CaseInsensitive) ? VLKeychain::Status::Locked
                                                                           : VLKeychain::Status::Refused;
    // These leave the switch instead of returning, so that their text is examined below; an error
    // value not listed gets there too.
    case QKeychain::CouldNotDeleteEntry:
    case QKeychain::OtherError:
        break;
    }
    // The D-Bus failures all come as OtherError: only their texts tell them apart.
    if (text.contains(QLatin1String("Cannot autolaunch D-Bus")) ||
        text.contains(QLatin1String("org.freedesktop.secrets was not provided")) ||
        text.contains(QLatin1String("Error calling StartServiceByName for org.freedesktop.secrets")) ||
        text.startsWith(QLatin1String("Could not connect:")))
        return VLKeychain::Status::NoBackend;
    // A bus whose keyring was never unlocked (no login collection yet, and nobody to prompt).
    if ((text.contains(QLatin1String("Object does not exist at path")) &&
         text.contains(QLatin1String("/collection/"))) ||
        text.contains(QLatin1String("locked"), Qt::CaseInsensitive))
        return VLKeychain::Status::Locked;
    return VLKeychain::Status::Failed;
}

// Has to run while the job is alive, inside its finished signal: it copies out what the caller
// needs before the job deletes itself. Found stands for success of any job, but only a read job
// fills in the data.
VLSecretServiceKeychain::Answer answerOfJob(QKeychain::Job &job)
{
    VLSecretServiceKeychain::Answer answer;
    answer.status = statusForError(job.error(), job.errorString());
    if (answer.status == VLKeychain::Status::Found) {
        if (auto *read = qobject_cast<QKeychain::ReadPasswordJob *>(&job))
            answer.data = read->binaryData();
    } else {
        answer.code = job.error();
        answer.text = job.errorString();
    }
    return answer;
}

// libsecret answers on the GLib main context of the asking thread; without Qt's GLib event loop on the
// store's thread nothing would ever run that answer and the caller would wait for good.
bool threadRunsGLibEventLoop()
{
    // This is the dispatcher of the current thread, so the check has to be made on the store's
    // thread, as the lambda in run does.
    const QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance();
    return dispatcher && dispatcher->inherits("QEventDispatcherGlib");
}

bool isUTF8(const QByteArray &data)
{
    // Stateless makes a sequence cut off at the end count as an error instead of being held back
    // for more input.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoding takes place when the result is converted to a QString, so this otherwise unused
    // variable is what gives hasError something to report.
    [[maybe_unused]] const QString text = decoder(data);
    return !decoder.hasError();
}

} // namespace

VLSecretServiceKeychain::VLSecretServiceKeychain() : m_context(new QObject)
{
    m_thread.setObjectName(QStringLiteral("VLSecretServiceKeychain"));
    // The context has no parent, since a QObject with a parent cannot change threads. Calls queued
    // to it run on m_thread.
    m_context->moveToThread(&m_thread);
    QObject::connect(&m_thread, &QThread::finished, m_context, &QObject::deleteLater);
    m_thread.start();
}

VLSecretServiceKeychain::~VLSecretServiceKeychain()
{
    // The event loop has to end and the thread with it before m_thread is destroyed: destroying a
    // running QThread aborts the program.
    m_thread.quit();
    m_thread.wait();
}

VLSecretServiceKeychain::Answer VLSecretServiceKeychain::run(std::function<QKeychain::Job *()> makeJob)
{
    // A promise cannot be copied, yet both lambdas below need it and the second outlives the
    // first; shared ownership keeps it until the job has finished.
    auto promise = std::make_shared<std::promise<Answer>>();
    std::future<Answer> future = promise->get_future();
    QMetaObject::invokeMethod(
        m_context,
        [makeJob = std::move(makeJob), promise] {
            if (!threadRunsGLibEventLoop()) {
                promise->set_value({Status::NoBackend,
                                    {},
                                    QKeychain::NoBackendAvailable,
                                    QStringLiteral("The secret store needs Qt's GLib event loop")});
                return;
            }
            QKeychain::Job *job = makeJob();
            // The job deletes itself after finishing (auto-delete), on this thread.
            QObject::connect(job, &QKeychain::Job::finished, job, [promise](QKeychain::Job *finished) {
                promise->set_value(answerOfJob(*finished));
            });
            // Started only after the connection is made, so that the finished signal cannot be
            // missed.
            job->start();
        },
        Qt::QueuedConnection);
    Answer answer = future.get();
    if (answer.status != Status::Found)
        lastFailure = answer;
    return answer;
}

// *secret is written only on Found; after any other status it still holds what the caller had in
// it.
VLKeychain::Status VLSecretServiceKeychain::find(const Entry &entry, QByteArray *secret)
{
    Answer answer = run([entry] {
        auto *job = new QKeychain::ReadPasswordJob(entry.service);
        job->setKey(entry.account);
        return job;
    });
    if (answer.status == Status::Found)
        *secret = answer.data;
    return answer.status;
}

VLKeychain::Status VLSecretServiceKeychain::store(const Entry &entry, const QByteArray &secret)
{
    // The job takes its secret as a QString, and bytes that are not UTF-8 would be altered by that
    // conversion, so they are refused before a job is made. The failure is recorded here because
    // run, which normally does it, is not reached.
    if (!isUTF8(secret)) {
        lastFailure = {
            Status::Failed, {}, QKeychain::OtherError, QStringLiteral("The secret is not UTF-8 text")};
        return Status::Failed;
    }
    // The Secret Service replaces an item with the same attributes in place.
    return run([entry, text = QString::fromUtf8(secret)] {
               auto *job = new QKeychain::WritePasswordJob(entry.service);
               job->setKey(entry.account);
               job->setTextData(text);
               return job;
           })
        .status;
}

VLKeychain::Status VLSecretServiceKeychain::remove(const Entry &entry)
{
    return run([entry] {
               auto *job = new QKeychain::DeletePasswordJob(entry.service);
               job->setKey(entry.account);
               return job;
           })
        .status;
}

// The value is a QtKeychain error number, and 0 as long as no call on this thread has failed.
int VLSecretServiceKeychain::lastErrorCode() const
{
    return lastFailure.code;
}

QString VLSecretServiceKeychain::lastErrorText() const
{
    return lastFailure.text;
}
