/*
 * Uploads single files through the upload sheet, to a real FTP server or a local folder, and
 * checks how each showing ends. A test makes a file record for a server, shows the sheet on the
 * parent window, and waits until the completion handler has put a code into m_codes: 1 for a
 * finished upload, 0 for a cancelled, refused or failed one. Alerts and password prompts are
 * answered by the fixture, since either would otherwise wait for a person. The tests also hold the
 * sheet to leaving the record's upload date and mark alone.
 */
#include "VLTestSupport.h"
#include "VLVsftpdSuite.h"

#include "model/VLStringFormatting.h"
#include "platform/VLAlert.h"
#include "publishing/VLFileUpload.h"
#include "servers/ui/VLServerPasswordPanel.h"
#include "publishing/ui/VLUploadProgressPanel.h"
#include "servers/VLFTPServer.h"
#include "servers/VLFileServer.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTcpServer>
#include <QTimer>
#include <QUuid>

#include <gtest/gtest.h>

namespace {

// A fixed moment in the past, so a record stamped with the current time during the upload would be
// noticed.
const QDateTime LastUpload = QDateTime(QDate(2024, 3, 1), QTime(9, 30), Qt::UTC);
constexpr qint64 FileSize = 300000;

// A parent window with the sheet on it, a vsftpd site folder of the test's own, alerts recorded as
// "message|informative" (with whether the sheet was still up), and the return codes the handler heard.
class VLUploadProgressPanelTests : public VLVsftpdSuite<>
{
protected:
    void SetUp() override
    {
        requireServer();
        m_files = VLTest::makeTemporaryFolder();
        // A new name for each test keeps uploads apart on the server they share, where file names
        // such as picture-1.png come up again.
        m_site = QStringLiteral("/incoming/") + QUuid::createUuid().toString(QUuid::WithoutBraces);
        // vsftpd serves this process's files, so the test makes the destination folder itself.
        const QString folder = s_ftp->rootFolder() + m_site;
        QDir().mkpath(folder);
        // Others need write and execute rights on the folder for a server under another account to
        // create files in it.
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                          QFile::ReadOther | QFile::WriteOther | QFile::ExeOther);
        m_previousPresenter = VLAlert::setPresenter([this](const VLAlert &alert) {
            m_alerts << alert.messageText + u'|' + alert.informativeText;
            // Taken while the alert is being presented, because the sheet is gone by the time the
            // test can look. It tells whether the alert came before the sheet closed.
            m_sheetVisibleDuringAlert = m_panel.isVisible();
            return 0;
        });
        m_window.resize(500, 400);
        m_window.show();
    }

    void TearDown() override
    {
        m_promptTimer.stop();
        VLAlert::setPresenter(m_previousPresenter);
    }

    // The default port is read at each call, when the suite's server is running. A test passes
    // another port to reach an address where nothing answers.
    std::shared_ptr<VLFTPServer> ftpRecord(quint16 port = s_ftp->port()) const
    {
        return studioRecord(m_site, port);
    }

    // A record of a new local file at the top of the server's site, last uploaded at LastUpload and
    // marked for the next upload.
    std::shared_ptr<VLFileUpload> fileRecord(const std::shared_ptr<VLServer> &server)
    {
        // The counter goes up before it is used, so the first file of a test is picture-1.png; the
        // tests build the expected remote names from that.
        const QString path = m_files + QStringLiteral("/picture-%1.png").arg(++m_fileCount);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(FileSize, 'p'));
        file.close();
        auto record = VLFileUpload::fileUploadWithPath(path);
        record->setServer(server);
        record->setDateLastUploaded(LastUpload);
        return record;
    }

    // Adds to m_codes when the sheet ends, which may happen before this returns if the upload
    // cannot even start.
    void show(const std::shared_ptr<VLFileUpload> &record)
    {
        m_panel.showSheetForFileUpload(record, &m_window, [this](int returnCode) { m_codes << returnCode; });
    }

    // Returns at the first code, so a test that shows the sheet again must clear m_codes first or
    // it would stop on the old one. The result is false after 30 seconds.
    bool waitForEnd()
    {
        return VLTest::waitUntil([this] { return !m_codes.isEmpty(); }, std::chrono::seconds(30));
    }

    // Answers every password prompt that comes up, counting them.
    void answerPrompts(std::function<void(VLServerPasswordPanel &)> answer)
    {
        // A prompt holds up the code that raised it, so it is answered from a timer that keeps
        // firing in the prompt's event loop. Ticks without a password panel on top are ignored.
        QObject::connect(&m_promptTimer, &QTimer::timeout, [this, answer] {
            auto *prompt = qobject_cast<VLServerPasswordPanel *>(QApplication::activeModalWidget());
            if (!prompt)
                return;
            ++m_prompts;
            answer(*prompt);
        });
        m_promptTimer.start(10);
    }

    // A file that cannot be opened reads as empty, which cannot equal the 300000 bytes of a local
    // test file, so a missing upload fails the comparison.
    static QByteArray fileBytes(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The sheet only transfers: whether it succeeds or not, the record keeps its old date and
    // stays marked for the next upload.
    static void expectUnstamped(const VLFileUpload &record)
    {
        EXPECT_EQ(record.dateLastUploaded(), LastUpload);
        EXPECT_TRUE(record.uploadNextTime());
    }

    QWidget m_window;
    // Becomes a child of m_window when shown. It is declared after the window and so destroyed
    // before it, which keeps the window from deleting a member.
    VLUploadProgressPanel m_panel;
    VLAlert::Presenter m_previousPresenter;
    QTimer m_promptTimer;
    QString m_files;
    QString m_site;
    int m_fileCount = 0;
    int m_prompts = 0;
    QStringList m_alerts;
    bool m_sheetVisibleDuringAlert = false;
    QList<int> m_codes;
};

} // namespace

// The sheet is reused: each showing uploads its own record and ends once.
TEST_F(VLUploadProgressPanelTests, UploadsTheFileOnItsParentWindowAndEndsWithOne)
{
    for (int showing = 1; showing <= 2; ++showing) {
        SCOPED_TRACE(showing);
        m_codes.clear();
        const auto record = fileRecord(ftpRecord());
        show(record);

        EXPECT_EQ(m_panel.messageText(), QStringLiteral("Preparing to upload..."));
        EXPECT_EQ(m_panel.informativeText(), QString());
        // A maximum of 0, with the minimum also 0, is how QProgressBar shows a busy bar: the
        // amount is not known until the transfer starts.
        EXPECT_EQ(m_panel.progress()->maximum(), 0);
        EXPECT_TRUE(m_panel.isVisible());
        EXPECT_EQ(m_panel.windowModality(), Qt::WindowModal);
        EXPECT_EQ(m_panel.parentWidget(), &m_window);
        EXPECT_EQ(m_panel.fileUpload(), record);

        ASSERT_TRUE(waitForEnd());
        EXPECT_EQ(m_codes, QList<int>{1});
        EXPECT_FALSE(m_panel.isVisible());
        // The texts of the last stage are still readable after the sheet has closed. In the second
        // round the name is picture-2.png, because the file counter runs on.
        EXPECT_EQ(m_panel.messageText(), QStringLiteral("Uploading \"picture-%1.png\"...").arg(showing));
        EXPECT_EQ(m_panel.informativeText(), VLString::stringForBytesCompleted(FileSize, FileSize));
        EXPECT_EQ(m_panel.progress()->value(), m_panel.progress()->maximum());
        EXPECT_EQ(fileBytes(s_ftp->rootFolder() + m_site + QStringLiteral("/picture-%1.png").arg(showing)),
                  fileBytes(record->localFilename()));
        expectUnstamped(*record);
    }
    // Leaves time for a second, unwanted call of the handler; the list must still hold the one
    // code of the second showing.
    VLTest::spinEventLoop(std::chrono::milliseconds(100));
    EXPECT_EQ(m_codes, QList<int>{1});
    EXPECT_TRUE(m_alerts.isEmpty());
}

// The button, and closing the sheet (Escape does the same), only ask: the sheet stays until the
// connection confirms.
TEST_F(VLUploadProgressPanelTests, CancellingEndsWithZeroOnceTheConnectionConfirms)
{
    const std::function<void(VLUploadProgressPanel &)> ways[] = {
        [](VLUploadProgressPanel &panel) { panel.cancelButton()->click(); },
        [](VLUploadProgressPanel &panel) { panel.close(); },
    };
    for (const auto &cancel : ways) {
        m_codes.clear();
        const auto record = fileRecord(ftpRecord());
        show(record);
        // Comes straight after showing, with no event loop between, so the upload is still under
        // way and the state below is the one before the connection answers.
        cancel(m_panel);

        EXPECT_EQ(m_panel.messageText(), QStringLiteral("Cancelling..."));
        EXPECT_EQ(m_panel.informativeText(), QString());
        EXPECT_TRUE(m_codes.isEmpty());
        EXPECT_TRUE(m_panel.isVisible());

        ASSERT_TRUE(waitForEnd());
        // The wait stops at the first code; the extra time would bring out a late second one, such
        // as a finished upload after the cancellation.
        VLTest::spinEventLoop(std::chrono::milliseconds(100));
        EXPECT_EQ(m_codes, QList<int>{0});
        EXPECT_FALSE(m_panel.isVisible());
        expectUnstamped(*record);
    }
    EXPECT_TRUE(m_alerts.isEmpty());
}

TEST_F(VLUploadProgressPanelTests, AMissingPasswordIsAskedForAndARefusalEndsWithZeroWithoutAnAlert)
{
    const auto server = ftpRecord();
    server->setPassword(QString());
    // A name that reads as markup is shown as it is written, like every text on the sheet.
    server->setName(QStringLiteral("<b>Site</b>"));
    // The login count belongs to the server the tests share, so it is compared with its value from
    // before and not with zero.
    const int loginsBefore = s_ftp->loginCount();
    answerPrompts([this](VLServerPasswordPanel &prompt) {
        EXPECT_EQ(prompt.userNameField()->text(), QStringLiteral("anonymous"));
        EXPECT_EQ(prompt.passwordField()->text(), QString());
        const auto labels = prompt.findChildren<QLabel *>();
        const auto message = std::find_if(labels.begin(), labels.end(), [](const QLabel *label) {
            return label->text().contains(QStringLiteral("<b>Site</b>"));
        });
        ASSERT_NE(message, labels.end());
        EXPECT_EQ((*message)->textFormat(), Qt::PlainText);
        // Limited to direct children so that the labels of the sheet itself are looked at, not
        // those of a window nested below it.
        for (const QLabel *label : m_panel.findChildren<QLabel *>(Qt::FindDirectChildrenOnly))
            EXPECT_EQ(label->textFormat(), Qt::PlainText);
        prompt.reject();
    });
    show(fileRecord(server));

    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(m_prompts, 1);
    EXPECT_EQ(m_codes, QList<int>{0});
    EXPECT_TRUE(m_alerts.isEmpty());
    EXPECT_FALSE(m_panel.isVisible());
    EXPECT_EQ(server->password(), QString());
    // Gives a connection made in spite of the refusal time to reach the server's count before it
    // is compared.
    VLTest::spinEventLoop(std::chrono::milliseconds(200));
    EXPECT_EQ(s_ftp->loginCount(), loginsBefore);
}

TEST_F(VLUploadProgressPanelTests, AGivenPasswordIsKeptByTheServerAndUsedForTheUpload)
{
    const auto server = ftpRecord();
    server->setPassword(QString());
    answerPrompts([](VLServerPasswordPanel &prompt) {
        prompt.passwordField()->setText(QStringLiteral("typed@example.com"));
        prompt.accept();
    });
    const auto record = fileRecord(server);
    show(record);

    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(m_prompts, 1);
    EXPECT_EQ(m_codes, QList<int>{1});
    // The typed password is now held by the server record itself, while the user name stays as it
    // was.
    EXPECT_EQ(server->password(), QStringLiteral("typed@example.com"));
    EXPECT_EQ(server->userName(), QStringLiteral("anonymous"));
    EXPECT_TRUE(QFile::exists(s_ftp->rootFolder() + m_site + QStringLiteral("/picture-1.png")));
}

TEST_F(VLUploadProgressPanelTests, ALocalFolderIsNeverAskedForAPassword)
{
    // Ready although no prompt is expected: should one appear, it is counted and dismissed instead
    // of blocking the test until someone answers.
    answerPrompts([](VLServerPasswordPanel &prompt) { prompt.reject(); });
    auto server = VLFileServer::fileServer();
    const QString site = VLTest::makeTemporaryFolder();
    server->setPath(site);
    const auto record = fileRecord(server);
    show(record);

    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(m_prompts, 0);
    EXPECT_EQ(m_codes, QList<int>{1});
    EXPECT_EQ(fileBytes(site + QStringLiteral("/picture-1.png")), fileBytes(record->localFilename()));
    expectUnstamped(*record);
}

TEST_F(VLUploadProgressPanelTests, AFailedTransferIsShownOnTheSheetThenEndsWithZero)
{
    // Listening and closing again yields a port number the system had free, so the connection is
    // refused at once. The number has to be read before close, since a closed server reports 0.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    const auto record = fileRecord(ftpRecord(port));
    show(record);

    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(m_codes, QList<int>{0});
    ASSERT_EQ(m_alerts.size(), 1);
    // The connection's error has no message of its own here, so the sheet names the file.
    EXPECT_TRUE(m_alerts.first().startsWith(QStringLiteral("An error occured uploading \"picture-1.png\".|")))
        << m_alerts.first().toStdString();
    // Something must follow the bar, so the alert has an informative text as well. With the bar at
    // index 5, for example, the size has to be over 6.
    EXPECT_GT(m_alerts.first().size(), m_alerts.first().indexOf(u'|') + 1);
    EXPECT_TRUE(m_sheetVisibleDuringAlert);
    EXPECT_FALSE(m_panel.isVisible());
    expectUnstamped(*record);
}

TEST_F(VLUploadProgressPanelTests, ARefusedStartNamesTheServerThenEndsWithZero)
{
    auto server = VLFileServer::fileServer();
    server->setName(QStringLiteral("Exports"));
    // A folder that was not created, so the local server refuses before any transfer begins.
    server->setPath(m_files + QStringLiteral("/gone"));
    show(fileRecord(server));

    // Checked without waiting: the refusal, its alert and the code 0 come while the sheet is being
    // shown.
    EXPECT_EQ(m_codes, QList<int>{0});
    EXPECT_EQ(m_alerts, QStringList(QStringLiteral("Error connecting to \"Exports\" server.|"
                                                   "The site folder cannot be found.")));
    EXPECT_TRUE(m_sheetVisibleDuringAlert);
    EXPECT_FALSE(m_panel.isVisible());
    // Cancel has nothing left to stop.
    m_panel.cancel();
    // Cancelling after the end changes nothing: the text is still the one from the start and not
    // the cancelling message.
    EXPECT_EQ(m_panel.messageText(), QStringLiteral("Preparing to upload..."));
}
