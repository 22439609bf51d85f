/*
 * Drives the shared server edit panel and the FTP and S3 editors as a user would, then checks the
 * result callback, the library, the record and the alerts raised. The edit panel is one shared
 * object whose record outlives a showing, so TearDown closes it and drops the record to keep one
 * test from leaking into the next. Alerts collect in a VLScriptedAlerts list in the order they
 * appear, which lets tests check both their number and their sequence. The bucket listing is
 * checked against an S3 server that the test starts itself.
 */
#include "../../model/VLLibraryTestFixture.h"
#include "VLModalWidgets.h"
#include "VLS3DefaultRequestOrigin.h"
#include "VLS3rverServer.h"
#include "VLScriptedAlerts.h"
#include "VLServerPanelTestSupport.h"

#include "servers/VLAmazonS3Server.h"
#include "servers/VLFTPServer.h"
#include "servers/VLFileServer.h"
#include "servers/VLWebDAVServer.h"
#include "servers/ui/VLAmazonS3BucketBrowserPanel.h"
#include "servers/ui/VLAmazonS3ServerController.h"
#include "servers/ui/VLFTPServerController.h"
#include "servers/ui/VLServerEditPanel.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTableWidget>

namespace {

class VLServerEditPanelTest : public VLLibraryTestFixture
{
protected:
    void SetUp() override
    {
        VLLibraryTestFixture::SetUp();
        m_library = installNewLibrary(true);
        m_parent.resize(600, 500);
        m_parent.show();
    }

    // Tests may end with the panel still showing, as the ones that pass an empty callback do, so
    // it is cancelled here before its record is dropped. The base class goes last, the reverse of
    // SetUp.
    void TearDown() override
    {
        VLServerEditPanel &panel = VLServerEditPanel::sharedPanel();
        if (panel.isVisible())
            panel.cancel();
        // The next showing starts from the default name.
        panel.setServer(nullptr);
        VLLibraryTestFixture::TearDown();
    }

    std::shared_ptr<VLLibrary> m_library;
    QWidget m_parent;
};

TEST_F(VLServerEditPanelTest, TheNameCarriesOverUnlessItIsTheDefault)
{
    VLServerEditPanel &panel = VLServerEditPanel::sharedPanel();
    std::optional<int> answer;
    // The call returns while the panel is still open, so the test can go on to drive it. The
    // answer stays empty until the callback runs, with 0 for a cancel and 1 for a completed save.
    panel.showServerEditPanelModalForWindow(&m_parent, [&answer](int result) { answer = result; });
    ASSERT_TRUE(panel.FTPServer());
    EXPECT_EQ(panel.server()->name(), VLServer::defaultServerName());
    // Switching the kind replaces the record with one of another class. Here the old name is the
    // default, so only the renamed record further down proves that a name is carried over.
    panel.setNewServerProtocol(VLServerEditPanel::WebDAVKind);
    ASSERT_TRUE(panel.webDAVServer());
    EXPECT_EQ(panel.server()->name(), VLServer::defaultServerName()) << "a default name stays default";

    panel.server()->setName(QStringLiteral("My Site"));
    panel.setNewServerProtocol(VLServerEditPanel::FileKind);
    ASSERT_TRUE(panel.fileServer());
    // Just the accessor that matches the record's kind gives a record; the other three are null.
    EXPECT_FALSE(panel.FTPServer() || panel.webDAVServer() || panel.amazonS3Server());
    EXPECT_EQ(panel.server()->name(), QStringLiteral("My Site"));
    panel.cancel();
    EXPECT_EQ(answer, 0);
    // The record being edited joins the library on save, so a cancel leaves nothing behind to
    // remove.
    EXPECT_TRUE(m_library->servers().isEmpty());

    // A new showing starts from a fresh FTP record that carries the last record's name.
    panel.showServerEditPanelModalForWindow(&m_parent, [](int) {});
    ASSERT_TRUE(panel.FTPServer());
    EXPECT_EQ(panel.server()->name(), QStringLiteral("My Site"));
}

TEST_F(VLServerEditPanelTest, SaveChecksTheRecordAddsItAndEmptiesTheUndoHistory)
{
    VLServerEditPanel &panel = VLServerEditPanel::sharedPanel();
    std::optional<int> answer;
    panel.showServerEditPanelModalForWindow(&m_parent, [&answer](int result) { answer = result; });
    VLScriptedAlerts alerts;
    // The refused save keeps the panel open and does not run the callback, so the same showing can
    // be filled in and saved again below.
    panel.save();
    ASSERT_EQ(alerts.alerts.size(), 1) << "an untouched record is checked like any other";
    EXPECT_EQ(alerts.alerts.first().messageText, QStringLiteral("Website is empty."));
    EXPECT_FALSE(answer);

    // Filled in through the editor's fields; no password needed for FTP.
    VLServerObjectController *editor = panel.editorForServer();
    ASSERT_TRUE(editor);
    const auto fill = [editor](int row, const QString &text) {
        // Fields are found by their position among the view's line edits. Adding or moving a field
        // in the FTP view shifts these rows, and the numbers passed to fill must follow.
        auto fields = editor->view()->findChildren<QLineEdit *>();
        fields.at(row)->setText(text);
        // QLineEdit::setText resets the modified flag that typing would set, so it is set by hand
        // to make the text count as user input.
        fields.at(row)->setModified(true);
    };
    QList<QLineEdit *> fields = editor->view()->findChildren<QLineEdit *>();
    const auto fieldLabelled = [&fields](int index) { return fields.at(index); };
    Q_UNUSED(fieldLabelled);
    fill(1, QStringLiteral("ftp.example.com"));   // address
    fill(3, QStringLiteral("me"));                // user name
    fill(6, QStringLiteral("https://example.com")); // web address
    saveServerWindowScreenshot(panel, QStringLiteral("new-server-ftp.png"));
    panel.save();
    // The one alert is still that of the first save; a refusal of the filled record would make it
    // two and print its text.
    EXPECT_EQ(alerts.alerts.size(), 1) << alerts.alerts.last().messageText.toStdString();
    EXPECT_EQ(answer, 1);
    ASSERT_EQ(m_library->servers().size(), 1);
    EXPECT_EQ(m_library->servers().first(), panel.server());
    EXPECT_EQ(panel.FTPServer()->address(), QStringLiteral("ftp.example.com"));
    EXPECT_EQ(panel.server()->webAddress(), QUrl(QStringLiteral("https://example.com")));
    EXPECT_FALSE(undoManager().canUndo());
}

TEST_F(VLServerEditPanelTest, EachKindShowsItsViewAndTheWindowKeepsItsTopLeftCorner)
{
    VLServerEditPanel &panel = VLServerEditPanel::sharedPanel();
    panel.showServerEditPanelModalForWindow(&m_parent, [](int) {});
    panel.move(40, 60);
    // Read back after the move, so the loop compares with where the panel really is rather than
    // with the position asked for.
    const QPoint corner = panel.pos();
    // Indexed by kind, so the order must match the kinds' values, which have to run from 0 to 3:
    // FTP, local file, S3, WebDAV. The chooser's index is held to the same numbering.
    const char *names[] = {"new-server-ftp-kind.png", "new-server-local.png", "new-server-s3.png",
                           "new-server-webdav.png"};
    QMap<int, int> heights;
    for (int kind = VLServerEditPanel::FTPKind; kind <= VLServerEditPanel::WebDAVKind; ++kind) {
        panel.setNewServerProtocol(kind);
        EXPECT_EQ(panel.kindPopup()->currentIndex(), kind);
        QWidget *view = panel.editorForServer()->view();
        EXPECT_TRUE(view->isVisible());
        EXPECT_EQ(panel.pos(), corner);
        EXPECT_EQ(panel.editingArea()->height(), view->sizeHint().height());
        // Taking the view's height off leaves what surrounds it. For example, a 380 high window
        // around a 300 high view and a 300 high one around 220 both give 80, so the set below
        // collapses to one value.
        heights.insert(kind, panel.height() - view->sizeHint().height());
        saveServerWindowScreenshot(panel, QString::fromLatin1(names[kind]));
    }
    // The window's height is the view's plus the same chooser and buttons for every kind.
    EXPECT_EQ(QSet<int>(heights.cbegin(), heights.cend()).size(), 1);
}

TEST_F(VLServerEditPanelTest, ChooseBucketNeedsBothKeysFirst)
{
    VLAmazonS3ServerController editor;
    editor.setWindow(&m_parent);
    auto server = VLAmazonS3Server::amazonS3Server();
    editor.setServer(server);
    VLScriptedAlerts alerts;
    // Neither key is set, so this call shows that the access key, held as the record's user name,
    // is checked before the secret key.
    editor.chooseBucket();
    server->setUserName(QStringLiteral("AKID"));
    // The record was changed directly and not through the editor's fields, so it is handed to the
    // editor again before the second try.
    editor.setServer(server);
    editor.chooseBucket();
    ASSERT_EQ(alerts.alerts.size(), 2);
    EXPECT_EQ(alerts.alerts.at(0).messageText, QStringLiteral("No Access Key entered."));
    EXPECT_EQ(alerts.alerts.at(1).messageText, QStringLiteral("No Secret Key entered."));
    EXPECT_FALSE(VLAmazonS3BucketBrowserPanel::sharedPanel().isVisible());
}

TEST_F(VLServerEditPanelTest, ChooseBucketListsTheAccountsBucketsAndStoresTheChosenName)
{
    VLS3rverServer s3({QStringLiteral("feeds"), QStringLiteral("media")});
    QString problem;
    ASSERT_TRUE(s3.start(&problem)) << problem.toStdString();
    auto server = VLAmazonS3Server::amazonS3Server();
    // Switched off before the password is assigned, so the choice is already in force when the
    // password arrives.
    server->setSavePassword(false);
    server->setUserName(QStringLiteral("S3RVER"));
    server->setPassword(QStringLiteral("S3RVER"));
    VLAmazonS3ServerController editor;
    editor.setWindow(&m_parent);
    editor.setServer(server);
    // The shared panel makes its connection for this record as the editor opens it, one that talks to the
    // local server.
    const VLS3DefaultRequestOrigin origin(s3.origin());
    VLAmazonS3BucketBrowserPanel &panel = VLAmazonS3BucketBrowserPanel::sharedPanel();

    editor.chooseBucket();
    ASSERT_TRUE(panel.isVisible());
    // The list arrives asynchronously. An empty status text marks its end, and reading the buckets
    // earlier could find none.
    ASSERT_TRUE(VLTest::waitUntil([&panel] { return panel.statusText().isEmpty(); }));
    QStringList listed;
    for (const QVariantMap &bucket : panel.buckets())
        listed.append(bucket.value(QStringLiteral("name")).toString());
    listed.sort();
    EXPECT_EQ(listed, (QStringList{"feeds", "media"})) << s3.output().toStdString();
    const QList<QTableWidgetItem *> media = panel.bucketsTable()->findItems(QStringLiteral("media"), Qt::MatchExactly);
    ASSERT_EQ(media.size(), 1);
    // Double-clicking a row is the choice itself: it closes the panel and writes the name to the
    // record, with no further button.
    panel.tableDoubleClicked(media.first()->row());

    EXPECT_FALSE(panel.isVisible());
    EXPECT_EQ(server->bucket(), QStringLiteral("media"));
    bool fieldShowsIt = false;
    // Looks through all line edits for the text, so the check does not depend on the position of
    // the bucket field.
    for (const QLineEdit *field : editor.view()->findChildren<QLineEdit *>())
        fieldShowsIt = fieldShowsIt || field->text() == QStringLiteral("media");
    EXPECT_TRUE(fieldShowsIt) << "the editor shows the chosen bucket";
}

TEST_F(VLServerEditPanelTest, AHiddenEditorRefusesSilentlyAndOptionsMatchTheProtocol)
{
    VLFTPServerController editor;
    editor.setAllowEmptyServers(false);
    auto server = VLFTPServer::FTPServer();
    editor.setServer(server);
    VLScriptedAlerts alerts;
    // With no window set the refusal shows in the return value alone; no alert is raised.
    EXPECT_FALSE(editor.commitEditing());
    EXPECT_TRUE(alerts.alerts.isEmpty()) << "no window shown";
    editor.setAllowEmptyServers(true);
    EXPECT_TRUE(editor.commitEditing()) << "an untouched record may go where empty records are allowed";

    editor.setWindow(&m_parent);
    server->setProtocol(VLServerProtocolSFTP);
    editor.showOptions();
    ASSERT_TRUE(editor.secureFTPOptionsPanel());
    EXPECT_TRUE(editor.secureFTPOptionsPanel()->isVisible());
    // The record's protocol picks the panel: SFTP gets the secure one, FTP over TLS the standard
    // one. The standard panel is still null here because it is made when first needed.
    EXPECT_FALSE(editor.standardFTPOptionsPanel());
    editor.secureFTPOptionsPanel()->cancel();
    server->setProtocol(VLServerProtocolFTPOverTLS);
    editor.showOptions();
    ASSERT_TRUE(editor.standardFTPOptionsPanel());
    EXPECT_TRUE(editor.standardFTPOptionsPanel()->isVisible());
    editor.standardFTPOptionsPanel()->cancel();
}

TEST_F(VLServerEditPanelTest, TheRetrievedPasswordRefillsTheField)
{
    VLFTPServerController editor;
    auto server = VLFTPServer::FTPServer();
    server->setAddress(QStringLiteral("ftp.example.com"));
    server->setUserName(QStringLiteral("me"));
    editor.setServer(server);
    editor.view();
    // Set on the record after the editor has taken it up, so it is the notification that has to
    // bring the text into the field.
    server->setPassword(QStringLiteral("kept"));
    VLNotificationCenter::defaultCenter().postNotification(VLServerPasswordRetrievedNotification,
                                                           static_cast<VLServer *>(server.get()));
    EXPECT_EQ(editor.passwordField()->text(), QStringLiteral("kept"));
    // Posts a fresh record with no password of its own. If the editor did not compare the posted
    // object with its own record, the field would lose "kept". The temporary lives until the end
    // of the statement, so the pointer is valid while the notification is delivered.
    VLNotificationCenter::defaultCenter().postNotification(VLServerPasswordRetrievedNotification,
                                                           static_cast<VLServer *>(VLFTPServer::FTPServer().get()));
    EXPECT_EQ(editor.passwordField()->text(), QStringLiteral("kept")) << "another record's password is not shown";
}

} // namespace
