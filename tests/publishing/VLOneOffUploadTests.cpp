/*
 * Runs single-file uploads against a real vsftpd server and a local folder, and checks both what
 * arrives and what is reported. The fixture creates a separate destination for each test and
 * builds records with a known upload date, while a recording delegate logs the callbacks. A start
 * either is refused at once, with an error and no callbacks, or is accepted and later leads to
 * exactly one end, reached by running the event loop. Throughout, the record's date and upload
 * mark must stay as they were. The closing tests cover the alert texts and the connection check,
 * which need no transfer.
 */
#include "VLTestSupport.h"
#include "VLVsftpdSuite.h"

#include "publishing/VLConnectionCheck.h"
#include "publishing/VLFileUpload.h"
#include "publishing/VLOneOffUpload.h"
#include "publishing/VLPublishJobNotifications.h"
#include "publishing/VLPublishingErrors.h"
#include "servers/VLFTPServer.h"
#include "servers/VLFileServer.h"

#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QUuid>

#include <gtest/gtest.h>

namespace {

using Outcome = VLOneOffUpload::Outcome;

// A fixed moment in the past, so any attempt to stamp a record with the current time makes the
// date comparison fail.
const QDateTime LastUpload = QDateTime(QDate(2024, 3, 1), QTime(9, 30), Qt::UTC);

// Writes down what the upload reports, in order.
class RecordingDelegate : public VLOneOffUpload::Delegate
{
public:
    QStringList events;
    // Stays at -1 until the end is reported, which keeps "not ended" distinct from "ended with
    // nothing sent".
    qint64 bytesAtEnd = -1;
    // A count instead of a flag, so that a second end after a cancel or a failure is noticed.
    int ends = 0;
    std::optional<Outcome> outcome;

    void oneOffUploadWillStartUploadingFile(VLOneOffUpload &upload) override
    {
        events << QStringLiteral("start %1 of %2").arg(upload.bytesCompleted()).arg(upload.totalBytes());
    }
    void oneOffUploadDidProcessData(VLOneOffUpload &) override
    {
        // How often progress is reported depends on how the transfer splits the data. Runs of
        // reports are folded into one entry so that the whole list can be compared exactly.
        if (events.isEmpty() || events.last() != QLatin1String("data"))
            events << QStringLiteral("data");
    }
    void oneOffUploadDidEnd(VLOneOffUpload &upload, Outcome ended) override
    {
        ++ends;
        outcome = ended;
        // Taken inside the callback, because the point is what the upload reports at the moment it
        // ends.
        bytesAtEnd = upload.bytesCompleted();
        events << QStringLiteral("end");
    }
};

class VLOneOffUploadTests : public VLVsftpdSuite<>
{
protected:
    void SetUp() override
    {
        requireServer();
        m_files = VLTest::makeTemporaryFolder();
        // A new name for each test keeps files from earlier tests or runs on the same server from
        // being mistaken for this upload's result.
        m_site = QStringLiteral("incoming/") + QUuid::createUuid().toString(QUuid::WithoutBraces);
        // vsftpd serves this process's files, so the test makes the destination folders itself.
        for (const QString &folder : {QString(), QStringLiteral("images")}) {
            const QString path = s_ftp->rootFolder() + u'/' + m_site + u'/' + folder;
            QDir().mkpath(path);
            // Set explicitly because the rights of a newly made folder are narrowed by the
            // process's umask, which could keep other users from writing.
            QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                            QFile::ReadOther | QFile::WriteOther | QFile::ExeOther);
        }
    }

    // A record of a new local file of the size, bound to the server and folder, last uploaded at
    // LastUpload and marked for the next upload.
    std::shared_ptr<VLFileUpload> fileRecord(const std::shared_ptr<VLServer> &server, const QString &folder,
                                             qint64 size = 300000)
    {
        // The counter is raised before use, so the first record in a test is picture-1.png. Tests
        // spell these names out, so adding or reordering calls changes the names they must expect.
        const QString path = m_files + QStringLiteral("/picture-%1.png").arg(++m_fileCount);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(size, 'p'));
        // Writes out the buffered bytes before the record or the upload looks at the file.
        file.close();
        auto record = VLFileUpload::fileUploadWithPath(path);
        record->setServer(server);
        record->setServerPath(folder);
        record->setDateLastUploaded(LastUpload);
        return record;
    }

    // Starts the upload and runs the event loop until the delegate hears of an end; false means
    // that none came within 30 seconds. A refused start does not stop the wait, so tests that
    // expect a refusal call start themselves.
    static bool runToEnd(VLOneOffUpload &upload, const RecordingDelegate &delegate)
    {
        VLError error;
        EXPECT_TRUE(upload.start(&error)) << error.toString().toStdString();
        return VLTest::waitUntil([&] { return delegate.ends > 0; }, std::chrono::seconds(30));
    }

    // A file that cannot be opened gives an empty array. Comparisons with it mean something
    // because the local file on the other side has 300000 bytes.
    static QByteArray fileBytes(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QString m_files;
    QString m_site;
    int m_fileCount = 0;
};

} // namespace

// --- The upload dictionary

TEST_F(VLOneOffUploadTests, TheDictionaryJoinsFolderAndSitePathAndFillsOnlyFiveKeys)
{
    // filePath is relative to the site, whereas serverFilePath puts the site path in front:
    // "/www", "images" and "picture-1.png" give "/www/images/picture-1.png". An empty part adds no
    // slash, so with neither site path nor folder both are just the file name.
    const struct
    {
        const char *sitePath, *folder, *filePath, *serverFilePath;
    } cases[] = {
        {"/www", "images", "images/picture-1.png", "/www/images/picture-1.png"},
        {"/www", "", "picture-2.png", "/www/picture-2.png"},
        {"", "images/2024", "images/2024/picture-3.png", "images/2024/picture-3.png"},
        {"", "", "picture-4.png", "picture-4.png"},
    };
    for (const auto &c : cases) {
        const auto server = studioRecord(QString::fromUtf8(c.sitePath));
        // One byte is enough, since this test only builds the dictionary and uploads nothing.
        const auto record = fileRecord(server, QString::fromUtf8(c.folder), 1);
        // Without a marked record, the check below that the mark is not passed on would succeed
        // for the wrong reason.
        ASSERT_TRUE(record->uploadNextTime());

        const VLUploadDictionaryPointer file = VLOneOffUpload::uploadDictionaryForFileUpload(record);
        SCOPED_TRACE(c.filePath);
        EXPECT_EQ(file->filePath, QString::fromUtf8(c.filePath));
        EXPECT_EQ(file->serverFilePath, QString::fromUtf8(c.serverFilePath));
        EXPECT_EQ(file->localFilename, record->localFilename());
        EXPECT_EQ(file->fileUpload, record);
        EXPECT_EQ(file->server, server);
        // Left unset although the record is marked: the connection and the job's stamping must not see them.
        EXPECT_FALSE(file->isFeed);
        EXPECT_FALSE(file->uploadNextTime);
    }
}

TEST_F(VLOneOffUploadTests, OnlyAServerThatNeedsAPasswordAndHoldsNoneAsksForOne)
{
    const auto withPassword = studioRecord(QString());
    const auto withoutPassword = studioRecord(QString());
    withoutPassword->setPassword(QString());
    // The record sets no password of its own but logs in without one, so having none is not
    // sufficient reason to ask. The local folder is the other such case, as it has no login at
    // all.
    const auto passwordlessSSH = VLFTPServer::SFTPServer();
    passwordlessSSH->setSavePassword(false);
    passwordlessSSH->setUsePasswordlessSSH(true);
    const auto localFolder = VLFileServer::fileServer();

    EXPECT_FALSE(VLOneOffUpload::needsPasswordForServer(*withPassword));
    EXPECT_TRUE(VLOneOffUpload::needsPasswordForServer(*withoutPassword));
    EXPECT_FALSE(VLOneOffUpload::needsPasswordForServer(*passwordlessSSH));
    EXPECT_FALSE(VLOneOffUpload::needsPasswordForServer(*localFolder));
}

// --- Uploading on vsftpd

// The two edge cases of the destination: a record without a folder goes to the site path with its file
// name alone; without a site path the folder is named from the login folder.
TEST_F(VLOneOffUploadTests, UploadsToTheDestinationReportsProgressAndNeverStamps)
{
    // Destinations are given relative to the server's root folder on disk. The first row names the
    // site with a leading slash, the second has no slash, and both must end up below the same
    // root.
    const struct
    {
        QString sitePath, folder, destination;
    } cases[] = {
        {u'/' + m_site, QString(), m_site + QStringLiteral("/picture-1.png")},
        {QString(), m_site + QStringLiteral("/images"), m_site + QStringLiteral("/images/picture-2.png")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.destination.toStdString());
        const auto record = fileRecord(studioRecord(c.sitePath), c.folder);
        RecordingDelegate delegate;
        const auto upload = VLOneOffUpload::uploadWithFileUpload(record, delegate);
        ASSERT_TRUE(runToEnd(*upload, delegate));

        EXPECT_EQ(delegate.outcome, Outcome::Uploaded);
        // The total is known before any data moves, so the start already reports 0 of 300000. The
        // end must come last, with no progress after it.
        EXPECT_EQ(delegate.events, QStringList({QStringLiteral("start 0 of 300000"), QStringLiteral("data"),
                                                QStringLiteral("end")}));
        EXPECT_EQ(delegate.bytesAtEnd, 300000);
        EXPECT_EQ(fileBytes(s_ftp->rootFolder() + u'/' + c.destination), fileBytes(record->localFilename()));
        // A one-off upload is separate from regular publishing: the old date and the mark both
        // remain, so the file is still due at the next publish.
        EXPECT_EQ(record->dateLastUploaded(), LastUpload);
        EXPECT_TRUE(record->uploadNextTime());
        EXPECT_TRUE(upload->hasEnded());
    }
}

TEST_F(VLOneOffUploadTests, ALocalFolderIsCopiedInto)
{
    const QString site = VLTest::makeTemporaryFolder();
    // The destination folder is prepared in advance, so this covers copying into an existing
    // folder, not creating one.
    QDir().mkpath(site + QStringLiteral("/images"));
    auto server = VLFileServer::fileServer();
    server->setPath(site);
    const auto record = fileRecord(server, QStringLiteral("images"));
    RecordingDelegate delegate;
    const auto upload = VLOneOffUpload::uploadWithFileUpload(record, delegate);
    ASSERT_TRUE(runToEnd(*upload, delegate));

    EXPECT_EQ(delegate.outcome, Outcome::Uploaded);
    EXPECT_EQ(fileBytes(site + QStringLiteral("/images/picture-1.png")), fileBytes(record->localFilename()));
    EXPECT_EQ(record->dateLastUploaded(), LastUpload);
}

TEST_F(VLOneOffUploadTests, ACancelEndsOnlyWhenTheConnectionConfirmsIt)
{
    const auto record = fileRecord(studioRecord(u'/' + m_site), QString());
    RecordingDelegate delegate;
    const auto upload = VLOneOffUpload::uploadWithFileUpload(record, delegate);
    VLError error;
    ASSERT_TRUE(upload->start(&error));
    // Called before the event loop has run, so the transfer has had no chance to finish and the
    // outcome cannot be Uploaded by accident of timing.
    upload->cancel();
    // Cancelling only requests the end. An end reported from within cancel would reach the
    // delegate while the caller is still busy with that call.
    EXPECT_EQ(delegate.ends, 0);

    ASSERT_TRUE(VLTest::waitUntil([&] { return delegate.ends > 0; }));
    EXPECT_EQ(delegate.outcome, Outcome::Cancelled);
    // A second cancel, or anything the transfer still had queued, ends nothing more.
    upload->cancel();
    // Waiting for a fixed time is the way to show that nothing further arrives, since there is no
    // event to wait for.
    VLTest::spinEventLoop(std::chrono::milliseconds(300));
    EXPECT_EQ(delegate.ends, 1);
    EXPECT_EQ(record->dateLastUploaded(), LastUpload);
}

TEST_F(VLOneOffUploadTests, AFailedTransferEndsOnceWithTheConnectionsError)
{
    // A port nobody listens on any more.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    // The system chose a free port when listening began. It has to be read before closing, because
    // a closed server reports port 0.
    const quint16 port = closed.serverPort();
    closed.close();

    const auto record = fileRecord(studioRecord(QString(), port), QString());
    RecordingDelegate delegate;
    const auto upload = VLOneOffUpload::uploadWithFileUpload(record, delegate);
    // The start itself is accepted here; that nobody answers becomes known only later and arrives
    // through the delegate as a failure.
    ASSERT_TRUE(runToEnd(*upload, delegate));

    EXPECT_EQ(delegate.outcome, Outcome::Failed);
    EXPECT_FALSE(upload->error().isNull());
    VLTest::spinEventLoop(std::chrono::milliseconds(200));
    EXPECT_EQ(delegate.ends, 1);
    EXPECT_EQ(record->dateLastUploaded(), LastUpload);
    EXPECT_TRUE(record->uploadNextTime());
}

TEST_F(VLOneOffUploadTests, ARefusedStartReportsTheErrorAndNoEnd)
{
    auto missingFolder = VLFileServer::fileServer();
    missingFolder->setPath(m_files + QStringLiteral("/gone"));
    const auto noServer = fileRecord(nullptr, QString());

    // One record's server points at a folder that was not created, the other has no server. Both
    // are refused before a transfer begins.
    for (const auto &record : {fileRecord(missingFolder, QString()), noServer}) {
        RecordingDelegate delegate;
        const auto upload = VLOneOffUpload::uploadWithFileUpload(record, delegate);
        VLError error;
        EXPECT_FALSE(upload->start(&error));
        EXPECT_EQ(error.domain(), VLPublishingErrorDomain);
        EXPECT_FALSE(error.userInfo().value(VLError::LocalizedDescriptionKey).toString().isEmpty());
        VLTest::spinEventLoop(std::chrono::milliseconds(100));
        // Not even a start event may appear: the caller already has the error from the return, and
        // an end as well would report it twice.
        EXPECT_TRUE(delegate.events.isEmpty());
    }
}

// --- What the user is told

TEST_F(VLOneOffUploadTests, AlertsPreferTheTransportsMessageAndFallBackToTheAdvice)
{
    // Three errors with the same domain and code but growing detail: no text, a description, and a
    // description plus the transport's message. Any difference between the alerts comes from the
    // detail alone.
    const VLError bare(QStringLiteral("FTP"), 67);
    VLError described = VLError::withDescription(QStringLiteral("FTP"), 67, QStringLiteral("Login denied."));
    VLError withMessage = described;
    // This is a local copy of the details, so changing it does not touch the error; a new error
    // has to be built from it afterwards.
    QVariantMap info = withMessage.userInfo();
    info.insert(VLPublishJobErrorMessage, QStringLiteral("The server refused the login."));
    withMessage = VLError(withMessage.domain(), withMessage.code(), info);
    const QString advice = QStringLiteral("Check connection and server settings and try again.");

    // For a refused start, the transport's message replaces the general headline and the
    // description moves below it. For a failed upload the headline names the file. In both, the
    // advice appears only when there is no description.
    const struct
    {
        VLAlert alert;
        QString message, informative;
    } cases[] = {
        {VLOneOffUpload::alertForRefusedStart(bare, QStringLiteral("Studio")),
         QStringLiteral("Error connecting to \"Studio\" server."), advice},
        {VLOneOffUpload::alertForRefusedStart(withMessage, QStringLiteral("Studio")),
         QStringLiteral("The server refused the login."), QStringLiteral("Login denied.")},
        {VLOneOffUpload::alertForFailure(described, QStringLiteral("a.png")),
         QStringLiteral("An error occured uploading \"a.png\"."), QStringLiteral("Login denied.")},
        {VLOneOffUpload::alertForFailure(bare, QStringLiteral("a.png")),
         QStringLiteral("An error occured uploading \"a.png\"."), advice},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(c.alert.messageText, c.message);
        EXPECT_EQ(c.alert.informativeText, c.informative);
        EXPECT_EQ(c.alert.buttonTitles, QStringList(QStringLiteral("OK")));
    }
}

// Here a host that can be reached never needs a link made first, so an unreachable host always gets the
// second pair of texts.
TEST_F(VLOneOffUploadTests, TheConnectionCheckPassesAReachableHostAndExplainsAnUnknownOne)
{
    EXPECT_FALSE(
        VLConnectionCheck::alertForConnectionToURL(QUrl(QStringLiteral("ftp://127.0.0.1:2121/www"))));

    // Names under .invalid are reserved and do not resolve, so the result does not depend on the
    // network. The file URL has no host at all and gets the same alert, with its full address in
    // the text.
    for (const char *address : {"https://host.invalid/feeds/show.xml", "file:///srv/www"}) {
        const QUrl url(QString::fromUtf8(address));
        const std::optional<VLAlert> alert = VLConnectionCheck::alertForConnectionToURL(url);
        ASSERT_TRUE(alert) << address;
        EXPECT_EQ(alert->messageText, QStringLiteral("No network connection available."));
        EXPECT_EQ(alert->informativeText,
                  QStringLiteral("No network connection is available to connect to %1.").arg(url.toString()));
    }

    QStringList shown;
    // Takes the place of the real presenter, so that the check records its alert instead of
    // waiting for somebody to answer it.
    const VLAlert::Presenter previous = VLAlert::setPresenter([&](const VLAlert &alert) {
        shown << alert.messageText;
        return 0;
    });
    EXPECT_TRUE(VLConnectionCheck::checkConnectionToURL(QUrl(QStringLiteral("http://127.0.0.1/"))));
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_FALSE(VLConnectionCheck::checkConnectionToURL(QUrl(QStringLiteral("http://host.invalid/"))));
    EXPECT_EQ(shown, QStringList(QStringLiteral("No network connection available.")));
    // The presenter refers to the local list above and must not outlive this test. The checks
    // before this line do not abort on failure, so the earlier presenter is put back even when one
    // of them fails.
    VLAlert::setPresenter(previous);
}
