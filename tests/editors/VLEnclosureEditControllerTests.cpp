/*
 * Checks the enclosure pane of an item editor by opening the editor on a feed item, running pane
 * commands and reading back the item's enclosure, the undo stack and the recorded sheets and
 * alerts. A base fixture holds the open editor; two derived fixtures add local web servers and a
 * scripted file dialog. Tests call openPane() first, because the enclosure helpers go through the
 * editor it stores. Web fetches, MPEG-4 saves and archiving an application end later than the call
 * that starts them, so those tests wait for an outcome, while local files are checked right after
 * the call.
 */
#include "VLApacheServer.h"
#include "VLHTTPHelperServer.h"
#include "VLItemEditorTestFixture.h"
#include "VLLoopbackPort.h"
#include "VLMemoryKeychain.h"
#include "VLScriptedCredentials.h"
#include "VLTestSupport.h"
#include "../feedxml/VLTestMedia.h"

#include "controls/VLArtworkView.h"
#include "controls/VLErrorButton.h"
#include "controls/VLFileDialogSheet.h"
#include "editors/VLEnclosureAttributesFetch.h"
#include "editors/VLEnclosureEditController.h"
#include "editors/VLExpandableView.h"
#include "feedxml/VLMediaFile.h"
#include "feedxml/VLSparkleItemEnclosure.h"
#include "feedxml/VLSparkleSettings.h"
#include "feedxml/VLiTunesDuration.h"
#include "feedxml/VLiTunesItemAttributes.h"
#include "model/VLFeedAttributes.h"
#include "model/VLFeedItemAttributes.h"
#include "model/VLItemEnclosure.h"
#include "platform/VLLog.h"
#include "platform/VLURLError.h"
#include "platform/VLUndoManager.h"
#include "platform/VLUserDefaults.h"
#include "publishing/VLEnclosureUpload.h"
#include "servers/VLKeychainHelpers.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QFile>
#include <QMenu>

#include <gtest/gtest.h>

namespace {

// Lets a test compare a file before and after a save. If the file can't be opened, the test is
// marked failed but still goes on, with the hash of empty data.
QByteArray md5OfFile(const QString &path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Md5);
}

// Truncates, so writing the same name again replaces the content; the saving test uses this to
// swap an MP3 for garbage. The file is closed when the function returns, so a caller can read its
// full size at once.
QString writeBytes(const QString &folder, const QString &name, const QByteArray &data)
{
    const QString path = folder + u'/' + name;
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(data);
    return path;
}

// A tagged MP3 with a cover picture.
QString makeMP3WithCover(const QString &folder)
{
    const QString cover = VLTestMedia::makeJPEG(folder, QStringLiteral("cover.jpg"), 64, 48);
    // The JPEG is a second input. Naming streams with -map turns off ffmpeg's own choice, so both
    // inputs have to be mapped. The picture is copied without encoding and marked as attached,
    // which makes it a cover and not a video track. Title and artist differ from the file name, so
    // a test can tell where a title came from.
    return VLTestMedia::makeTone(folder, QStringLiteral("show.mp3"),
                                 {QStringLiteral("-i"), cover, QStringLiteral("-map"), QStringLiteral("0"),
                                  QStringLiteral("-map"), QStringLiteral("1"), QStringLiteral("-c:v"),
                                  QStringLiteral("copy"), QStringLiteral("-disposition:v"),
                                  QStringLiteral("attached_pic"), QStringLiteral("-metadata"),
                                  QStringLiteral("title=Tone Title"), QStringLiteral("-metadata"),
                                  QStringLiteral("artist=Tone Artist")});
}

} // namespace

// The enclosure section of an open item editor.
class VLEnclosureEditControllerTests : public VLItemEditorTestFixture
{
protected:
    void SetUp() override
    {
        VLItemEditorTestFixture::SetUp();
        m_folder = VLTest::makeTemporaryFolder();
        // The observer holds this fixture's address, so the token has to be kept and handed back
        // in TearDown before the fixture is destroyed.
        m_logToken = VLLog::addObserver([this](const QString &line) { m_logLines.append(line); });
    }

    void TearDown() override
    {
        VLLog::removeObserver(m_logToken);
        // The defaults object is shared by the tests of the process. Without this, a test that
        // switched tag writing on would leave it on for the next one, and the "off by default"
        // check would depend on the order of the tests.
        VLUserDefaults::standardUserDefaults().removeObjectForKey(VLEnclosureEditController::AutoUpdatePodcastTagsKey);
        VLItemEditorTestFixture::TearDown();
    }

    // Stores the editor in m_editor, which enclosure(), setEnclosure() and fetchCommand()
    // dereference, so it has to run before them. Tests that need a feed extension switch it on
    // before calling this.
    VLEnclosureEditController *openPane(const QString &guid = QStringLiteral("one"))
    {
        m_editor = openEditor(feedItem(guid));
        auto *pane = qobject_cast<VLEnclosureEditController *>(m_editor->pane(VLItemEditorMenuRules::Pane::Enclosure));
        EXPECT_NE(pane, nullptr);
        return pane;
    }

    // Looks the enclosure up anew at each call, so it follows a test that swaps the item's
    // enclosure for a Sparkle one. A reference taken before such a swap is not the new object.
    VLItemEnclosure &enclosure() const { return *m_editor->item()->enclosure(); }

    // Puts the enclosure in a known state and then empties the undo stack, so that whatever can be
    // undone afterwards comes from the command under test and not from this preparation.
    void setEnclosure(const QUrl &url, quint64 length, const QString &type) const
    {
        enclosure().setURL(url);
        enclosure().setLength(length);
        enclosure().setType(type);
        m_editor->undoManager()->removeAllActions();
    }

    // A timeout after 60 seconds marks the test failed but doesn't end it; the checks after the
    // call still run.
    static void waitForFetch(VLEnclosureEditController &pane)
    {
        EXPECT_TRUE(VLTest::waitUntil([&pane] { return !pane.isFetching(); }, std::chrono::seconds(60)));
    }

    QString m_folder;
    // Null until openPane() has run.
    VLItemEditController *m_editor = nullptr;
    QStringList m_logLines;
    quint64 m_logToken = 0;
};

// --- From the web

class VLEnclosureWebAttributesTests : public VLEnclosureEditControllerTests
{
protected:
    // Runs once for the suite, since starting servers is slow. Failures aren't asserted here: the
    // text is kept in s_problem, and SetUp() fails every test with it.
    static void SetUpTestSuite()
    {
        s_apache = new VLApacheServer;
        QString problem;
        // The redirect makes /old.mp3 end at the 12345 bytes of /show.mp3. The forced type has
        // film.m4v served as plain bytes, so the video/x-m4v expected for it can't be taken from
        // the server's Content-Type.
        s_apache->addConfiguration(QStringLiteral("Redirect 302 /old.mp3 /show.mp3\n"
                                                  "<Files \"film.m4v\">\nForceType application/octet-stream\n</Files>\n"));
        if (!s_apache->addUser(QStringLiteral("listener"), QStringLiteral("s3cret"), &problem))
            s_problem = new QString(problem);
        s_apache->addLogInFolder(QStringLiteral("private"), QStringLiteral("Episodes"));
        // The documents have different sizes, 12345, 2000, 3000 and 54321 bytes, so a length shows
        // which one was measured. Only the copy in the private folder repeats 12345.
        s_mp3 = new QByteArray(QByteArray(12345, 'm'));
        s_apache->writeDocument(QStringLiteral("show.mp3"), *s_mp3);
        s_apache->writeDocument(QStringLiteral("show.M4A"), QByteArray(2000, 'a'));
        s_apache->writeDocument(QStringLiteral("film.m4v"), QByteArray(3000, 'v'));
        s_apache->writeDocument(QStringLiteral("private/show.mp3"), *s_mp3);
        // Starts only if nothing has failed so far, which also keeps the first problem from being
        // replaced by one that follows from it.
        if (!s_problem && !s_apache->start(&problem))
            s_problem = new QString(problem);
        s_helper = new VLHTTPHelperServer;
        if (!s_problem && !s_helper->start(QStringLiteral("u"), QStringLiteral("p"), &problem))
            s_problem = new QString(problem);
        // The document folder is used only after the helper has started.
        if (!s_problem)
            writeBytes(s_helper->documentFolder(), QStringLiteral("long.mp3"), QByteArray(54321, 'l'));
    }

    // Sets the pointers back to null because a repeated run in the same process calls the set-up
    // again: a leftover s_problem would stop the servers from starting and fail every test.
    static void TearDownTestSuite()
    {
        delete s_helper;
        delete s_apache;
        delete s_mp3;
        delete s_problem;
        s_helper = nullptr;
        s_apache = nullptr;
        s_mp3 = nullptr;
        s_problem = nullptr;
    }

    void SetUp() override
    {
        VLEnclosureEditControllerTests::SetUp();
        // The message is evaluated only when the check fails, so the null pointer of the good case
        // is never dereferenced. A fatal failure here makes gtest skip the test body.
        ASSERT_EQ(s_problem, nullptr) << s_problem->toStdString();
    }

    // Searches by the action's property and not by its text, because the text switches between
    // fetching and stopping. Only direct entries of the menus are searched, and the result is null
    // when none matches.
    QAction *fetchCommand() const
    {
        for (QMenu *menu : m_editor->editorMenus()) {
            for (QAction *command : menu->actions()) {
                if (command->property("VLMenuAction").toByteArray() == "fetchEnclosureAttributesFromWeb")
                    return command;
            }
        }
        return nullptr;
    }

    // Pointers, so that the servers are built in SetUpTestSuite() and not during static
    // initialisation.
    static inline VLApacheServer *s_apache = nullptr;
    static inline VLHTTPHelperServer *s_helper = nullptr;
    static inline QByteArray *s_mp3 = nullptr;
    static inline QString *s_problem = nullptr;
};

// Runs one table of addresses through the same pane. Every round ends with an empty undo stack, so
// the rounds don't affect each other.
TEST_F(VLEnclosureWebAttributesTests, ServersGiveLengthAndTypeInOneUndoStep)
{
    VLEnclosureEditController *pane = openPane();
    // A single answer is scripted for the whole table; of these addresses only the private one
    // needs it.
    VLScriptedCredentials credentials({{VLCredentialsRequest::Continue, QStringLiteral("listener"),
                                        QStringLiteral("s3cret")}});
    // The rows cover a plain answer, an upper-case extension whose letters are kept in
    // audio/x-M4A, a type too general to use, a redirect, a log-in, and an answer without a
    // length, where 54321 has to be found with a second request.
    const struct
    {
        QUrl url;
        quint64 length;
        const char *type;
    } cases[] = {
        {s_apache->url(QStringLiteral("/show.mp3")), 12345, "audio/mpeg"},
        {s_apache->url(QStringLiteral("/show.M4A")), 2000, "audio/x-M4A"},
        {s_apache->url(QStringLiteral("/film.m4v")), 3000, "video/x-m4v"},
        {s_apache->url(QStringLiteral("/old.mp3")), 12345, "audio/mpeg"},
        {s_apache->url(QStringLiteral("/private/show.mp3")), 12345, "audio/mpeg"},
        {s_helper->url(QStringLiteral("/nolength/long.mp3")), 54321, "application/octet-stream"},
    };
    for (const auto &c : cases) {
        const std::string name = c.url.toString().toStdString();
        // 7 and old/type match no expected result, so a field the fetch left alone is noticed.
        setEnclosure(c.url, 7, QStringLiteral("old/type"));
        pane->fetchAttributesFromWeb();
        // Checked before waiting: the fetch is already marked as running when the call returns,
        // and the menu entry offers to stop it.
        EXPECT_TRUE(pane->isFetching()) << name;
        EXPECT_EQ(fetchCommand()->text(), QStringLiteral("Stop Fetching Attributes From Web"));
        waitForFetch(*pane);
        EXPECT_EQ(enclosure().length(), c.length) << name;
        EXPECT_EQ(enclosure().type(), QLatin1String(c.type)) << name;
        EXPECT_EQ(fetchCommand()->text(), QStringLiteral("Fetch Attributes From Web"));
        EXPECT_TRUE(sheets.asked.isEmpty()) << name << (sheets.asked.isEmpty() ? "" : sheets.asked.last().informativeText.toStdString());

        VLUndoManager *undo = m_editor->undoManager();
        EXPECT_EQ(undo->undoActionName(), QStringLiteral("Fetch Enclosure Attributes")) << name;
        // One undo has to bring back both fields, and nothing may be left after it. If length and
        // type were registered as separate steps, one of these three checks would fail.
        undo->undo();
        EXPECT_EQ(enclosure().length(), 7u) << name;
        EXPECT_EQ(enclosure().type(), QStringLiteral("old/type")) << name;
        EXPECT_FALSE(undo->canUndo()) << name;
    }
    // The log-in was asked once, for the address without its query, and then kept for the session.
    ASSERT_EQ(credentials.requests.size(), 1);
    EXPECT_EQ(credentials.requests.first().message,
              VLEnclosureAttributesFetch::logInMessage(s_apache->url(QStringLiteral("/private/show.mp3"))));
    // The server that named no length was asked for its first byte, as plain bytes.
    const QList<QJsonObject> requests = s_helper->requests();
    // Only the last row uses the helper here: request 0 is the first try and request 1 the ranged
    // one that follows because no length came back.
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests.at(1).value(QStringLiteral("headers")).toObject().value(QStringLiteral("Range")).toString(),
              QStringLiteral("bytes=0-0"));
    // Without this header a server may compress the answer, and a length would then count the
    // compressed bytes and not the file.
    EXPECT_EQ(requests.at(0).value(QStringLiteral("headers")).toObject().value(QStringLiteral("Accept-Encoding")).toString(),
              QStringLiteral("identity"));
}

// The number of sheets is the running record: one for the missing file, two after the retry, three
// for the dead port, still three after the refused log-in and the stopped fetch, four for the
// empty address.
TEST_F(VLEnclosureWebAttributesTests, FailuresSayWhyOnceAndChangeNothing)
{
    VLEnclosureEditController *pane = openPane();
    setEnclosure(s_apache->url(QStringLiteral("/missing.mp3")), 7, QStringLiteral("old/type"));
    pane->fetchAttributesFromWeb();
    waitForFetch(*pane);
    ASSERT_EQ(sheets.asked.size(), 1);
    EXPECT_EQ(sheets.asked.first().messageText, QStringLiteral("Cannot fetch the attributes for the enclosure."));
    EXPECT_EQ(sheets.asked.first().informativeText, QStringLiteral("Not Found"));
    EXPECT_EQ(enclosure().length(), 7u);
    EXPECT_EQ(enclosure().type(), QStringLiteral("old/type"));
    // The command can start again at once.
    pane->fetchAttributesFromWeb();
    // The same command starts and stops a fetch, so this also shows that the failed one was fully
    // ended; otherwise the second call would have stopped it.
    EXPECT_TRUE(pane->isFetching());
    waitForFetch(*pane);
    EXPECT_EQ(sheets.asked.size(), 2);

    // Nobody listening: the transfer's own error.
    setEnclosure(QUrl(QStringLiteral("http://127.0.0.1:%1/show.mp3").arg(VLTest::freeLoopbackPort())), 7,
                 QStringLiteral("old/type"));
    pane->fetchAttributesFromWeb();
    waitForFetch(*pane);
    ASSERT_EQ(sheets.asked.size(), 3);
    // The title differs slightly from the one above: an answer with an error status and a transfer
    // that never got an answer are reported with different texts.
    EXPECT_EQ(sheets.asked.last().messageText, QStringLiteral("Cannot fetch attributes for the enclosure."));
    EXPECT_FALSE(sheets.asked.last().informativeText.isEmpty());
    EXPECT_EQ(enclosure().length(), 7u);

    // A refused log-in and the stop command end silently.
    {
        VLScriptedCredentials refusing({{VLCredentialsRequest::Cancel, {}, {}}});
        setEnclosure(s_apache->url(QStringLiteral("/private/show.mp3")), 7, QStringLiteral("old/type"));
        pane->fetchAttributesFromWeb();
        waitForFetch(*pane);
        // One request means that cancelling isn't followed by a second question.
        EXPECT_EQ(refusing.requests.size(), 1);
    }
    setEnclosure(s_helper->url(QStringLiteral("/silent")), 7, QStringLiteral("old/type"));
    pane->fetchAttributesFromWeb();
    ASSERT_TRUE(pane->isFetching());
    // The helper never answers /silent, so the first fetch is still running here and this second
    // call stops it.
    pane->fetchAttributesFromWeb();
    EXPECT_FALSE(pane->isFetching());
    EXPECT_EQ(fetchCommand()->text(), QStringLiteral("Fetch Attributes From Web"));
    // Leaves time for a late callback of the stopped fetch. If it still reached the pane, it would
    // show up as a fourth sheet or a changed enclosure.
    VLTest::spinEventLoop(std::chrono::milliseconds(50));
    EXPECT_EQ(sheets.asked.size(), 3);
    EXPECT_EQ(enclosure().length(), 7u);
    EXPECT_EQ(enclosure().type(), QStringLiteral("old/type"));
    EXPECT_FALSE(m_editor->undoManager()->canUndo());

    // No address: said so, nothing sent.
    setEnclosure(QUrl(), 7, QStringLiteral("old/type"));
    pane->fetchAttributesFromWeb();
    // No waiting is needed: with an empty address the command returns without starting a fetch,
    // and the sheet is already recorded.
    EXPECT_FALSE(pane->isFetching());
    ASSERT_EQ(sheets.asked.size(), 4);
    EXPECT_EQ(sheets.asked.last().messageText, QStringLiteral("No enclosure URL entered."));
    EXPECT_EQ(sheets.asked.last().informativeText, QStringLiteral("Enter a valid URL for the enclosure and try again."));
}

// Uses the fetch object without a pane, so that its timeout can be cut to 300 milliseconds.
TEST_F(VLEnclosureWebAttributesTests, ASilentPeerTimesOutAsATransferError)
{
    VLEnclosureAttributesFetch fetch;
    fetch.setTimeoutMilliseconds(300);
    std::optional<VLEnclosureAttributesFetch::Result> result;
    fetch.start(s_helper->url(QStringLiteral("/silent")), [&result](const auto &answer) { result = answer; });
    // The limit of 30 seconds is only a safety margin above the 300 milliseconds. The check is
    // fatal because the optional is dereferenced next.
    ASSERT_TRUE(VLTest::waitUntil([&result] { return result.has_value(); }, std::chrono::seconds(30)));
    EXPECT_EQ(result->kind, VLEnclosureAttributesFetch::Result::Kind::TransferError);
    EXPECT_EQ(result->error.code(), VLURLError::TimedOut);
}

// --- From files

TEST_F(VLEnclosureEditControllerTests, LocalFilesGiveTypeAndLengthWithoutBecomingTheUpload)
{
    VLEnclosureEditController *pane = openPane();
    // The three files hold the same 321 bytes, so the type can only come from the name. An
    // extension without a better type gives application/octet-stream.
    const struct
    {
        const char *name;
        const char *type;
    } cases[] = {{"book.pdf", "application/pdf"}, {"novel.epub", "document/x-epub"},
                 {"blob.bin", "application/octet-stream"}};
    for (const auto &c : cases) {
        const QString path = writeBytes(m_folder, QLatin1String(c.name), QByteArray(321, 'x'));
        pane->fetchEnclosureAttributesFromFileAtPath(path);
        EXPECT_EQ(enclosure().type(), QLatin1String(c.type)) << c.name;
        EXPECT_EQ(enclosure().length(), 321u) << c.name;
        // Reading a file's attributes must not make it the upload; the mode would leave Manual if
        // it did.
        EXPECT_EQ(pane->mode(), VLEnclosureEditController::Mode::Manual) << c.name;
    }
    // A file gone between choosing and reading: said so, nothing changed.
    pane->fetchEnclosureAttributesFromFileAtPath(m_folder + QStringLiteral("/gone.mp3"));
    // Exactly one sheet, so the three readable files before it raised none.
    ASSERT_EQ(sheets.asked.size(), 1);
    // This is the type left by blob.bin, the last row of the table.
    EXPECT_EQ(enclosure().type(), QStringLiteral("application/octet-stream"));
}

// The clip lasts 3725.9 seconds: 1 × 3600 + 2 × 60 + 5 makes 1:02:05, and the remaining 0.9 is
// dropped. Rounding would give 6 seconds and fail the test.
TEST_F(VLEnclosureEditControllerTests, AnEpisodeTakesItsDurationFromTheFile)
{
    m_feed->setUseiTunesExtension(true);
    const QString path = m_folder + QStringLiteral("/long.m4a");
    // Silence at a low sample rate and bit rate, so that more than an hour of audio stays small
    // and is encoded quickly.
    VLTestMedia::runFFmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                            QStringLiteral("anullsrc=r=8000:cl=mono"), QStringLiteral("-t"), QStringLiteral("3725.9"),
                            QStringLiteral("-c:a"), QStringLiteral("aac"), QStringLiteral("-b:a"), QStringLiteral("8k"),
                            path});
    VLEnclosureEditController *pane = openPane();
    ASSERT_NE(m_editor->item()->iTunesAttributes(), nullptr);
    pane->fetchEnclosureAttributesFromFileAtPath(path);
    const std::shared_ptr<VLiTunesDuration> duration = m_editor->item()->iTunesAttributes()->duration();
    ASSERT_NE(duration, nullptr);
    EXPECT_EQ(duration->hours(), 1u);
    EXPECT_EQ(duration->minutes(), 2u);
    EXPECT_EQ(duration->seconds(), 5u);
    EXPECT_EQ(enclosure().length(), quint64(QFileInfo(path).size()));
    // The podcast pane shows it.
    QWidget *durationRow = m_editor->itemViewForIdentifier(QStringLiteral("iTunesDuration"));
    ASSERT_NE(durationRow, nullptr);
    QStringList shown;
    for (const QLineEdit *field : durationRow->findChildren<QLineEdit *>())
        shown.append(field->text());
    // The fields are read in child order, hours first, and the numbers are shown without padding:
    // "2" and not "02".
    EXPECT_EQ(shown, (QStringList{"1", "2", "5"}));
}

// Signs the same archive four times while keys and settings change. The signatures and the alert
// count carry over from one stage to the next, so the order of the stages matters.
TEST_F(VLEnclosureEditControllerTests, AppcastFilesAreSignedAndAFailedSigningKeepsTheOldSignature)
{
    m_feed->setUseSparkleExtension(true);
    const std::shared_ptr<VLSparkleSettings> settings = m_feed->feedAttributes()->sparkleSettings();
    ASSERT_NE(settings, nullptr);
    settings->setFrameworkVersion(3);
    settings->setAutomaticallyGenerateEdDSASignatures(true);
    settings->setAutomaticallyGenerateDSASignatures(true);
    const QString key = m_folder + QStringLiteral("/dsa.pem");
    // execute() returns a negative number when openssl can't be started or crashes, so this check
    // covers a missing tool as well as a failed command. The file written holds both the
    // parameters and the private key.
    ASSERT_EQ(QProcess::execute(QStringLiteral("openssl"),
                                {QStringLiteral("dsaparam"), QStringLiteral("-genkey"), QStringLiteral("-out"), key,
                                 QStringLiteral("1024")}),
              0);
    // Empties the keychain first, so that the key stored next is the only one in it.
    VLMemoryKeychain::installed().reset();
    ASSERT_TRUE(VLKeychainSetGenericPassword(VLSparkleSettings::edDSAKeychainService(),
                                             VLSparkleSettings::EdDSAKeychainAccount,
                                             QStringLiteral("nWGxne/9WmC6hEr0kuwsxERJxWl7MmkZcDusAxyuf2A=")));
    VLEnclosureEditController *pane = openPane();
    // The item starts with a plain enclosure, which has no signatures. The swap has to come before
    // the cast below, which would otherwise give null.
    m_editor->item()->setEnclosure(VLSparkleItemEnclosure::sparkleEnclosureWithEnclosure(m_editor->item()->enclosure()));
    auto *sparkle = dynamic_cast<VLSparkleItemEnclosure *>(&enclosure());
    ASSERT_NE(sparkle, nullptr);
    const QString release = writeBytes(m_folder, QStringLiteral("Tool.zip"), QByteArray(4096, 'z'));

    // Without the key file only the EdDSA signature.
    settings->setPrivateDSAKeyFilePath(m_folder + QStringLiteral("/none.pem"));
    pane->fetchEnclosureAttributesFromFileAtPath(release);
    EXPECT_FALSE(sparkle->edDSASignature().isEmpty());
    // The missing key file raises no alert either: the first alert counted further down is the one
    // about EdDSA.
    EXPECT_TRUE(sparkle->DSASignature().isEmpty());

    settings->setPrivateDSAKeyFilePath(key);
    // A marker that has to be gone afterwards, which shows that a successful signing replaces an
    // existing signature.
    sparkle->setEdDSASignature(QStringLiteral("old"));
    pane->fetchEnclosureAttributesFromFileAtPath(release);
    // EdDSA gives the same signature for the same key and file, so it can be compared with a fresh
    // one. The DSA signature is only checked for being there.
    EXPECT_EQ(sparkle->edDSASignature(), VLSparkleItemEnclosure::generateEdDSASignatureForFile(release, nullptr));
    EXPECT_FALSE(sparkle->DSASignature().isEmpty());

    // No EdDSA key: said so, the old signature stays, the DSA one is still written.
    VLMemoryKeychain::installed().reset();
    sparkle->setEdDSASignature(QStringLiteral("old"));
    // A second marker: the EdDSA failure must not end the work before the DSA signature is
    // renewed.
    sparkle->setDSASignature(QStringLiteral("stale"));
    pane->fetchEnclosureAttributesFromFileAtPath(release);
    ASSERT_EQ(alerts.alerts.size(), 1);
    EXPECT_EQ(alerts.alerts.first().messageText, QStringLiteral("Couldn't generate EdDSA Signature."));
    EXPECT_FALSE(alerts.alerts.first().informativeText.isEmpty());
    EXPECT_EQ(sparkle->edDSASignature(), QStringLiteral("old"));
    EXPECT_NE(sparkle->DSASignature(), QStringLiteral("stale"));
    EXPECT_FALSE(sparkle->DSASignature().isEmpty());

    // A key file that signs nothing keeps the DSA signature too.
    settings->setAutomaticallyGenerateEdDSASignatures(false);
    // Keeps the good signature from the stage before, to compare after the failed attempt.
    const QString signature = sparkle->DSASignature();
    writeBytes(m_folder, QStringLiteral("bad.pem"), "no key");
    settings->setPrivateDSAKeyFilePath(m_folder + QStringLiteral("/bad.pem"));
    pane->fetchEnclosureAttributesFromFileAtPath(release);
    EXPECT_EQ(sparkle->DSASignature(), signature);
    // The keychain is still empty, but with EdDSA switched off it is not asked for a key, so the
    // count rises from 1 to 2 through the DSA failure alone.
    ASSERT_EQ(alerts.alerts.size(), 2);
    EXPECT_EQ(alerts.alerts.last().messageText, QStringLiteral("Couldn't generate DSA Signature."));
}

// --- Modes

TEST_F(VLEnclosureEditControllerTests, TheModeFollowsTheUploadAndRemovingKeepsTheEnclosure)
{
    // Walks one pane from Manual to Media, back to Manual, to Media again by undo, and then to
    // Upload. Each part starts from the state the part before it left.
    VLEnclosureEditController *pane = openPane();
    EXPECT_EQ(pane->mode(), VLEnclosureEditController::Mode::Manual);
    EXPECT_EQ(pane->enclosureExpandableView()->title(), QStringLiteral("Enclosure"));

    const QString mp3 = makeMP3WithCover(m_folder);
    ASSERT_TRUE(pane->shouldAcceptEnclosureFileAtPath(mp3));
    pane->acceptEnclosureFileAtPath(mp3);
    EXPECT_EQ(pane->mode(), VLEnclosureEditController::Mode::Media);
    ASSERT_NE(pane->mediaFile(), nullptr);
    // The cover comes from the picture attached to the MP3, and it can be edited because the
    // upload is a media file.
    EXPECT_FALSE(pane->artworkView()->image().isNull());
    EXPECT_TRUE(pane->artworkView()->isEditable());
    EXPECT_EQ(enclosure().type(), QStringLiteral("audio/mpeg"));
    EXPECT_EQ(enclosure().length(), quint64(QFileInfo(mp3).size()));
    EXPECT_TRUE(enclosure().url().toString().endsWith(QStringLiteral("show.mp3")));

    // Tags from the file: title and, in a podcast feed, the author, as one step.
    pane->fetchTagsFromFile();
    EXPECT_EQ(m_editor->item()->title(), QStringLiteral("Tone Title"));
    EXPECT_EQ(m_editor->undoManager()->undoActionName(), QStringLiteral("Fetch Tags From File"));

    // Kept for the check after the removal, which drops the upload but must leave address, type
    // and length as they were.
    const QUrl url = enclosure().url();
    pane->removeUpload();
    ASSERT_EQ(sheets.pending.size(), 1);
    EXPECT_EQ(sheets.pending.first().alert.messageText, QStringLiteral("Are you sure you want to remove this file upload?"));
    // Button 1 leaves the upload in place; button 0, used further down, removes it.
    sheets.answer(1);
    EXPECT_EQ(pane->mode(), VLEnclosureEditController::Mode::Media);
    // Each command is a step of its own, as the events that run them make it.
    QCoreApplication::processEvents();
    pane->removeUpload();
    sheets.answer(0);
    QCoreApplication::processEvents();
    EXPECT_EQ(pane->mode(), VLEnclosureEditController::Mode::Manual);
    EXPECT_EQ(enclosure().url(), url);
    EXPECT_EQ(enclosure().type(), QStringLiteral("audio/mpeg"));
    EXPECT_EQ(enclosure().length(), quint64(QFileInfo(mp3).size()));
    // Undoing the removal brings the upload back, and the pane's mode has to follow without any
    // other call.
    m_editor->undoManager()->undo();
    EXPECT_EQ(pane->mode(), VLEnclosureEditController::Mode::Media);

    // A PDF replaces the MP3 directly. It has no tags or artwork, so the pane shows a plain upload
    // and gives up its media file.
    const QString pdf = writeBytes(m_folder, QStringLiteral("notes.pdf"), QByteArray(99, 'p'));
    pane->acceptEnclosureFileAtPath(pdf);
    EXPECT_EQ(pane->mode(), VLEnclosureEditController::Mode::Upload);
    EXPECT_EQ(pane->mediaFile(), nullptr);
    EXPECT_EQ(enclosure().type(), QStringLiteral("application/pdf"));

    // A folder is no enclosure of a plain feed.
    EXPECT_FALSE(pane->shouldAcceptEnclosureFileAtPath(m_folder));
}

// Checks the menu rules in three states: no address and no upload, an MP3 with a cover, and the
// same MP3 after its cover is removed.
TEST_F(VLEnclosureEditControllerTests, TheMenuCommandsFollowTheFileAndItsArtwork)
{
    VLEnclosureEditController *pane = openPane();
    setEnclosure(QUrl(), 0, {});
    EXPECT_FALSE(pane->validateAction("fetchAttributesFromWeb"));
    EXPECT_FALSE(pane->validateAction("chooseArtwork"));
    EXPECT_FALSE(pane->validateAction("fetchTagsFromFile"));
    // An action the pane doesn't know is left enabled.
    EXPECT_TRUE(pane->validateAction("somethingElse"));

    // Accepting the file also fills in the enclosure's address, which is what enables fetching
    // from the web again.
    pane->acceptEnclosureFileAtPath(makeMP3WithCover(m_folder));
    for (const char *action : {"fetchAttributesFromWeb", "fetchAttributesFromFile", "chooseArtwork", "scaleArtworkToFit",
                               "cropArtworkToFit", "removeArtwork", "fetchTagsFromFile"})
        EXPECT_TRUE(pane->validateAction(action)) << action;
    pane->removeArtwork();
    // Removing and scaling need a picture, while choosing one needs only the media file.
    EXPECT_FALSE(pane->validateAction("removeArtwork"));
    EXPECT_FALSE(pane->validateAction("scaleArtworkToFit"));
    EXPECT_TRUE(pane->validateAction("chooseArtwork"));
}

// With the section collapsed the fields are out of sight, so the section's own button has to show
// that something is wrong, and has to go away once it is put right.
TEST_F(VLEnclosureEditControllerTests, TheCollapsedSectionWarnsOfEnclosureErrors)
{
    VLEnclosureEditController *pane = openPane();
    VLExpandableView *section = pane->enclosureExpandableView();
    section->setDetailVisible(false);
    // The two errors are the ftp address and the type without a slash. The length of 5 isn't one
    // of them, as the valid enclosure below keeps it.
    setEnclosure(QUrl(QStringLiteral("ftp://example.com/show.mp3")), 5, QStringLiteral("no type"));
    m_editor->validateItemForSave(false, true);
    // isVisibleTo() asks whether the button would show if the section did, so the answer doesn't
    // depend on the window being on screen.
    EXPECT_TRUE(section->errorButton()->isVisibleTo(section));
    const VLError shown = pane->enclosureError();
    EXPECT_EQ(shown.localizedDescription(), QStringLiteral("There are 2 errors with this enclosure."));

    setEnclosure(QUrl(QStringLiteral("https://example.com/show.mp3")), 5, QStringLiteral("audio/mpeg"));
    m_editor->validateItemForSave(false, true);
    EXPECT_FALSE(section->errorButton()->isVisibleTo(section));
    EXPECT_TRUE(pane->enclosureError().isNull());
}

// --- Saving tags

TEST_F(VLEnclosureEditControllerTests, SavingWritesTheEpisodeTagsOnlyWhenAsked)
{
    m_feed->setUseiTunesExtension(true);
    VLEnclosureEditController *pane = openPane();
    const QString mp3 = makeMP3WithCover(m_folder);
    pane->acceptEnclosureFileAtPath(mp3);
    // Title and author now differ from the tags in the file, so there is something to write and a
    // write would change the hash.
    m_editor->item()->setTitle(QStringLiteral("Saved Title"));
    m_editor->item()->setAuthor(QStringLiteral("Writer"));
    const QByteArray before = md5OfFile(mp3);

    // Off by default: nothing written.
    EXPECT_EQ(pane->saveMediaFile(), VLItemEditController::Saved);
    EXPECT_EQ(md5OfFile(mp3), before);

    // Switches tag writing on for the rest of this test; TearDown removes the setting.
    VLUserDefaults::standardUserDefaults().setObject(true, VLEnclosureEditController::AutoUpdatePodcastTagsKey);
    m_editor->setAutoUpdatePubDate(false);
    EXPECT_EQ(pane->saveMediaFile(), VLItemEditController::Saved);
    // Reads the file through a new object and not through the pane's own media file, so the values
    // checked below come from the disk. The file name has to be set before loadFile().
    const std::shared_ptr<VLMediaFile> reread =
        std::dynamic_pointer_cast<VLMediaFile>(VLEnclosureUpload::enclosureUploadForFile(mp3));
    ASSERT_NE(reread, nullptr);
    reread->setLocalFilename(mp3);
    ASSERT_TRUE(reread->loadFile(nullptr));
    EXPECT_EQ(reread->name(), QStringLiteral("Saved Title"));
    EXPECT_EQ(reread->artist(), QStringLiteral("Writer"));
    // This test puts neither an album nor a genre on the item; both are still expected in the file
    // after the save.
    EXPECT_EQ(reread->album(), QStringLiteral("Show"));
    EXPECT_EQ(reread->genre(), QStringLiteral("Podcast"));
    EXPECT_EQ(reread->year(), 0);
    // Writing tags can change the size of the file, so the enclosure's length has to be updated
    // after the save.
    EXPECT_EQ(enclosure().length(), quint64(QFileInfo(mp3).size()));

    // A file that cannot take tags: said so, the save fails, the file stays as it was.
    const QByteArray garbage(5000, '\x01');
    // Same name as the MP3, so the pane's upload now points at 5000 bytes that aren't audio.
    writeBytes(m_folder, QStringLiteral("show.mp3"), garbage);
    // A changed title, so that the save has a new tag to write into the file.
    m_editor->item()->setTitle(QStringLiteral("Another Title"));
    EXPECT_EQ(pane->saveMediaFile(), VLItemEditController::SaveFailed);
    ASSERT_FALSE(sheets.asked.isEmpty());
    EXPECT_EQ(sheets.asked.last().messageText,
              QStringLiteral("An error occurred when trying to save the tags for the file \"show.mp3\"."));
    QFile file(mp3);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Compares every byte, so a tag added before the failure was noticed would be found.
    EXPECT_EQ(file.readAll(), garbage);
    file.close();

    // Gone: nothing to write, and the save goes on.
    QFile::remove(mp3);
    // A missing file doesn't block the save, unlike the unreadable one above, which gave
    // SaveFailed.
    EXPECT_EQ(pane->saveMediaFile(), VLItemEditController::Saved);
}

// An MP3 is finished when saveMediaFile() returns Saved. For this file the call returns
// SavingInBackground and the tags arrive later, so the test watches the file itself.
TEST_F(VLEnclosureEditControllerTests, AnMPEG4EpisodeSavesInTheBackground)
{
    VLUserDefaults::standardUserDefaults().setObject(true, VLEnclosureEditController::AutoUpdatePodcastTagsKey);
    VLEnclosureEditController *pane = openPane();
    const QString m4a = VLTestMedia::makeTone(m_folder, QStringLiteral("Episode.m4a"));
    pane->acceptEnclosureFileAtPath(m4a);
    ASSERT_EQ(pane->mode(), VLEnclosureEditController::Mode::Media);
    m_editor->item()->setTitle(QStringLiteral("Background Title"));
    EXPECT_EQ(pane->saveMediaFile(), VLItemEditController::SavingInBackground);
    // Asks ffprobe again until the title appears. A missing format, tags or title entry gives an
    // empty string and not an error, so a file that isn't ready just means another round.
    EXPECT_TRUE(VLTest::waitUntil([m4a] { return VLTestMedia::ffprobe(m4a)
                                                     .value(QStringLiteral("format")).toObject()
                                                     .value(QStringLiteral("tags")).toObject()
                                                     .value(QStringLiteral("title")).toString() == QStringLiteral("Background Title"); },
                                  std::chrono::seconds(60)));
}

// --- Applications of an appcast

class VLEnclosureApplicationTests : public VLEnclosureEditControllerTests
{
protected:
    // Puts a scripted answer in place of the file dialog: an empty chosenArchive cancels it, any
    // other value is picked as the archive. The answer is given before the presenter returns.
    void SetUp() override
    {
        VLEnclosureEditControllerTests::SetUp();
        m_previousDialogs = VLFileDialogSheet::setPresenter([this](QFileDialog *dialog, VLFileDialogSheet::Completion done) {
            // Recorded before selectFile() below, which would replace the name the pane proposed.
            // value(0) gives an empty string if nothing was selected.
            proposedNames.append(dialog->selectedFiles().value(0));
            if (chosenArchive.isEmpty()) {
                done(false);
                return;
            }
            dialog->selectFile(chosenArchive);
            done(true);
        });
    }

    void TearDown() override
    {
        // The presenter holds this fixture's address, so the previous one has to be back before
        // the fixture goes away.
        VLFileDialogSheet::setPresenter(m_previousDialogs);
        VLEnclosureEditControllerTests::TearDown();
    }

    // "Tool.app" with an executable, a link inside it and one pointing outside, and the Info.plist.
    QString makeTool(const QString &plistExpression) const
    {
        // makedirs fails if the folder exists, so this can run once per temporary folder.
        const QString application = m_folder + QStringLiteral("/Tool.app");
        // The argument is pasted into the script as source text and has to be a valid Python
        // expression. The path is passed as an argument instead, so it needs no quoting.
        // Backslashes are doubled so that Python, not C++, turns \n into a line break.
        VLTest::runPython(QStringLiteral("import os, plistlib, sys\n"
                                         "app = sys.argv[1]\n"
                                         "os.makedirs(app + '/Contents/MacOS')\n"
                                         "with open(app + '/Contents/Info.plist', 'wb') as f:\n"
                                         "    plistlib.dump(%1, f)\n"
                                         "with open(app + '/Contents/MacOS/Tool', 'w') as f:\n"
                                         "    f.write('#!/bin/sh\\necho tool\\n')\n"
                                         "os.chmod(app + '/Contents/MacOS/Tool', 0o755)\n"
                                         "os.symlink('MacOS/Tool', app + '/Contents/Current')\n"
                                         "os.symlink('/etc/hostname', app + '/Contents/Outside')\n")
                              .arg(plistExpression),
                          {application});
        return application;
    }

    // Empty means that the next file dialog is cancelled.
    QString chosenArchive;
    // Gains one entry per dialog, cancelled ones included.
    QStringList proposedNames;
    VLFileDialogSheet::Presenter m_previousDialogs;
};

// Offers the same application three times: the file dialog is cancelled, then replacing the
// existing archive is refused, then it is allowed. Only the third may change the item.
TEST_F(VLEnclosureApplicationTests, AnApplicationBecomesAZipKeepingItsLinksAndNamesTheRelease)
{
    m_feed->setUseSparkleExtension(true);
    const QString application =
        makeTool(QStringLiteral("{'CFBundleVersion': '42', 'CFBundleShortVersionString': '1.2'}"));
    VLEnclosureEditController *pane = openPane();
    m_editor->item()->setEnclosure(VLSparkleItemEnclosure::sparkleEnclosureWithEnclosure(m_editor->item()->enclosure()));
    // Starts without a title, so the "Tool 1.2" found later can only come from the application.
    m_editor->item()->setTitle(QString());
    // An application is a folder, which a plain feed refuses; here the Sparkle extension is on.
    ASSERT_TRUE(pane->shouldAcceptEnclosureFileAtPath(application));

    // A cancelled sheet changes nothing.
    pane->acceptEnclosureFileAtPath(application);
    EXPECT_EQ(pane->mode(), VLEnclosureEditController::Mode::Manual);
    EXPECT_TRUE(m_editor->item()->title().isEmpty());
    ASSERT_EQ(proposedNames.size(), 1);
    // The proposed name joins the bundle's name with the short version 1.2, not with the build
    // number 42.
    EXPECT_EQ(QFileInfo(proposedNames.first()).fileName(), QStringLiteral("Tool_1.2.zip"));

    // An existing archive is replaced only when the user says so.
    chosenArchive = m_folder + QStringLiteral("/Release.zip");
    writeBytes(m_folder, QStringLiteral("Release.zip"), "old");
    pane->acceptEnclosureFileAtPath(application);
    ASSERT_EQ(sheets.pending.size(), 1);
    EXPECT_EQ(sheets.pending.first().alert.messageText,
              QStringLiteral("A file with the name \"Release.zip\" already exists in the same location as the enclosure."));
    EXPECT_EQ(sheets.pending.first().alert.buttonTitles, (QStringList{"Replace", "Cancel"}));
    // Button 1 is "Cancel", the second of the titles checked above.
    sheets.answer(1);
    // Still the three bytes of "old", so nothing was written before the answer.
    EXPECT_EQ(QFile(chosenArchive).size(), 3);
    pane->acceptEnclosureFileAtPath(application);
    sheets.answer(0);
    // The archive is built after the answer, and the mode turns to Upload when it is done. The
    // title, versions and length below are set only by then, so they have to be read after this
    // wait.
    ASSERT_TRUE(VLTest::waitUntil([pane] { return pane->mode() == VLEnclosureEditController::Mode::Upload; },
                                  std::chrono::seconds(60)));
    EXPECT_EQ(m_editor->item()->title(), QStringLiteral("Tool 1.2"));
    auto *sparkle = dynamic_cast<VLSparkleItemEnclosure *>(&enclosure());
    ASSERT_NE(sparkle, nullptr);
    EXPECT_EQ(sparkle->version(), QStringLiteral("42"));
    EXPECT_EQ(sparkle->shortVersionString(), QStringLiteral("1.2"));
    EXPECT_EQ(m_editor->item()->itemAttributes()->enclosureUpload()->localFilename(), chosenArchive);
    EXPECT_EQ(enclosure().length(), quint64(QFileInfo(chosenArchive).size()));

    // A zip entry keeps its Unix mode in the upper 16 bits of external_attr. Masking with 0o111
    // leaves the execute bits: 0o755 gives 0o111 and 0o644 gives 0o0. For a link the entry's
    // content is its target, so only links print a body.
    const QByteArray listing = VLTest::runPython(
        QStringLiteral("import stat, sys, zipfile\n"
                       "with zipfile.ZipFile(sys.argv[1]) as z:\n"
                       "    for i in sorted(z.infolist(), key=lambda i: i.filename):\n"
                       "        mode = i.external_attr >> 16\n"
                       "        kind = 'link' if stat.S_ISLNK(mode) else 'dir' if i.is_dir() else 'file'\n"
                       "        body = z.read(i).decode() if kind == 'link' else ''\n"
                       "        print(i.filename, kind, oct(mode & 0o111), body)\n"),
        {chosenArchive});
    // Entries without a body end in a space, because print() still puts its separator before the
    // empty text. Both links have to stay links: the outside one stores the path /etc/hostname,
    // not that file's content.
    EXPECT_EQ(QString::fromUtf8(listing),
              QStringLiteral("Tool.app/ dir 0o111 \n"
                             "Tool.app/Contents/ dir 0o111 \n"
                             "Tool.app/Contents/Current link 0o111 MacOS/Tool\n"
                             "Tool.app/Contents/Info.plist file 0o0 \n"
                             "Tool.app/Contents/MacOS/ dir 0o111 \n"
                             "Tool.app/Contents/MacOS/Tool file 0o111 \n"
                             "Tool.app/Contents/Outside link 0o111 /etc/hostname\n"));
}

// The editor of a podcast episode with its section in each mode, saved to build/screenshots/ for a look
// by eye. On a real X server: QT_QPA_PLATFORM=xcb xvfb-run -a build/tests/editors/editors_tests
// --gtest_filter='*Screenshot*'
TEST_F(VLEnclosureEditControllerTests, ScreenshotsOfTheSectionsModesInAPodcastEpisode)
{
    m_feed->setUseiTunesExtension(true);
    VLEnclosureEditController *pane = openPane();
    pane->enclosureExpandableView()->setDetailVisible(true);
    m_editor->window()->resize(760, 900);
    // The folder is a macro that has to be defined by the build.
    const QString folder = QStringLiteral(VELMOR_SCREENSHOT_DIR);
    ASSERT_TRUE(QDir().mkpath(folder));
    const auto save = [this, &folder](const QString &name) {
        // Lets pending layout and paint events run first, so the picture shows the pane after the
        // last change.
        QCoreApplication::processEvents();
        EXPECT_TRUE(m_editor->window()->grab().save(folder + u'/' + name)) << name.toStdString();
    };
    setEnclosure(QUrl(QStringLiteral("https://example.com/show.mp3")), 12345, QStringLiteral("audio/mpeg"));
    // setEnclosure() writes to the model directly, so the view is refreshed by hand before the
    // first picture.
    pane->updateEnclosureView();
    save(QStringLiteral("enclosure-manual.png"));
    // Manual has to be pictured first, while there is no upload; accepting the MP3 and then the
    // PDF moves the section on to its other two modes.
    pane->acceptEnclosureFileAtPath(makeMP3WithCover(m_folder));
    save(QStringLiteral("enclosure-media.png"));
    pane->acceptEnclosureFileAtPath(writeBytes(m_folder, QStringLiteral("notes.pdf"), QByteArray(99, 'p')));
    save(QStringLiteral("enclosure-upload.png"));
}
