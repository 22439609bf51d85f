/*
 * Drives the upload settings panels as a user would and checks what reaches the upload record, the
 * feed item and the caller. The fixture builds a library with two servers, a feed and an item with
 * an enclosure upload, and replaces the alert and file chooser presenters so that neither waits
 * for a person. Tests show a panel, edit it through the helpers, end it with save, remove or
 * cancel, and read the codes, alerts and requests the fixture collected. Underneath lies one rule:
 * a panel edits a copy, so the record passed in stays unchanged and the result is read from
 * fileUpload().
 */
#include "../../model/VLLibraryTestFixture.h"

#include "controls/VLOpenPanel.h"
#include "feedxml/VLMP3MediaFile.h"
#include "model/VLFeedItem.h"
#include "model/VLFeedItemAttributes.h"
#include "model/VLItemEnclosure.h"
#include "platform/VLAlert.h"
#include "publishing/VLEnclosureUpload.h"
#include "publishing/ui/VLEnclosureUploadSettingsPanel.h"
#include "publishing/ui/VLFileUploadSettingsPanel.h"
#include "publishing/ui/VLResetUploadFilesAccessoryViewController.h"
#include "publishing/ui/VLSiteFolderChooser.h"
#include "publishing/ui/VLUploadSettingsPanel.h"
#include "servers/VLFileServer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <optional>

namespace {

// A feed whose enclosures go to a folder on this machine, an item with an enclosure upload, a second
// server, and alerts and file choosers answered by the test.
class VLUploadSettingsPanelTests : public VLLibraryTestFixture
{
protected:
    // Google Test runs this once before the first test of the suite, ahead of the SetUp calls that
    // create feed items.
    static void SetUpTestSuite() { VLFeedItem::registerArchivedClasses(); }

    // The order matters: the base fixture comes first, servers need m_library, the feed needs its
    // server and enclosure folder, and the upload needs the item and its file.
    void SetUp() override
    {
        VLLibraryTestFixture::SetUp();
        m_library = installNewLibrary(true);
        m_site = VLTest::makeTemporaryFolder();
        m_local = makeServer(QStringLiteral("Site"), m_site);
        m_other = makeServer(QStringLiteral("archive"), VLTest::makeTemporaryFolder());
        const auto folder = makeFolder(*m_library, QStringLiteral("Shows"));
        m_feed = placedFeed(*folder, QStringLiteral("show.xml"), MinimalChannelFile);
        m_feed->feedAttributes()->setServer(m_local);
        m_feed->feedAttributes()->setEnclosuresPath(QStringLiteral("media"));

        m_episodeFile = VLTest::makeTemporaryFolder() + QStringLiteral("/episode.mp3");
        writeFile(m_episodeFile, QByteArray(2000, 'a'));
        m_item = VLFeedItem::initWithFeed(m_feed);
        m_item->setGuid(QStringLiteral("episode"));
        m_feed->insertObjectInItemsAtIndex(m_item, 0);
        m_upload = VLEnclosureUpload::enclosureUploadForItem(m_item, QUrl::fromLocalFile(m_episodeFile));
        m_upload->setServer(m_local);
        m_upload->setServerPath(QStringLiteral("podcast/custom"));
        m_upload->updateEnclosureURL();
        m_item->itemAttributes()->setEnclosureUpload(m_upload);

        // Each alert is stored as message|details|buttons, with button titles joined by commas.
        // The returned number is the position of the pressed button, so for "Remove,Cancel" 0 is
        // Remove and 1 is Cancel.
        m_previousAlerts = VLAlert::setPresenter([this](const VLAlert &alert) {
            m_alerts.append(alert.messageText + u'|' + alert.informativeText + u'|' + alert.buttonTitles.join(u','));
            return m_alertAnswer;
        });
        // The completion runs before the presenter returns, so a test can check the panel right
        // after chooseLocalFile(). An empty m_chosenFile plays the part of a cancelled chooser.
        m_previousChooser = VLOpenPanel::setPresenter(
            [this](const VLOpenPanel::Request &request, const VLOpenPanel::Completion &completion) {
                m_chooserRequest = request;
                completion(m_chosenFile);
            });
        m_window.resize(600, 400);
        m_window.show();
    }

    // Both presenters capture this fixture, so the previous ones must be back in place before it
    // is destroyed.
    void TearDown() override
    {
        VLOpenPanel::setPresenter(m_previousChooser);
        VLAlert::setPresenter(m_previousAlerts);
        VLLibraryTestFixture::TearDown();
    }

    std::shared_ptr<VLFileServer> makeServer(const QString &name, const QString &site)
    {
        auto server = VLFileServer::fileServer();
        server->setName(name);
        server->setPath(site);
        server->setWebAddress(QUrl(QStringLiteral("https://example.com/") + name + u'/'));
        m_library->addServer(server);
        return server;
    }

    // The sheet shown on the window; its return codes collect in m_codes.
    void showSheet(VLUploadSettingsPanel &panel, const std::shared_ptr<VLFileUpload> &upload)
    {
        // The empty list asks for no particular file types. A failed ASSERT below leaves this
        // helper but not the calling test.
        panel.showSheetForUpload(upload, {}, &m_window, [this](int code) { m_codes.append(code); });
        ASSERT_TRUE(panel.isVisible());
    }

    // Setting the index from code does not make QComboBox emit activated, which it keeps for
    // choices by the user, so the helper emits it itself.
    static void chooseInPopup(VLUploadSettingsPanel &panel, const QString &serverName)
    {
        QComboBox *popup = panel.serverPopup();
        const int index = popup->findText(serverName);
        ASSERT_GE(index, 0) << serverName.toStdString();
        popup->setCurrentIndex(index);
        emit popup->activated(index);
    }

    // Typing over the selected text emits textEdited, which setText() would not do. An empty text
    // types no keys and therefore leaves the field as it was.
    static void edit(QLineEdit *field, const QString &text)
    {
        field->selectAll();
        QTest::keyClicks(field, text);
    }

    std::shared_ptr<VLLibrary> m_library;
    std::shared_ptr<VLFileServer> m_local;
    std::shared_ptr<VLFileServer> m_other;
    std::shared_ptr<VLFeed> m_feed;
    std::shared_ptr<VLFeedItem> m_item;
    std::shared_ptr<VLEnclosureUpload> m_upload;
    QString m_site;
    QString m_episodeFile;
    QString m_chosenFile;
    std::optional<VLOpenPanel::Request> m_chooserRequest;
    // Parent of the sheets. The panels are locals of the test bodies, so they are gone before this
    // window is destroyed and it does not delete them a second time.
    QWidget m_window;
    // Save and remove both add 1, cancel adds 0.
    QList<int> m_codes;
    QStringList m_alerts;
    int m_alertAnswer = 0;
    VLAlert::Presenter m_previousAlerts;
    VLOpenPanel::Presenter m_previousChooser;
};

} // namespace

// Covers each way of changing the copy (server, folder, name, local file) before the cancel, so
// that a change written straight to m_upload would show up at the end.
TEST_F(VLUploadSettingsPanelTests, CancelAfterEveryChangeLeavesTheRecordAndTheItemsEnclosure)
{
    const QUrl enclosureURL = m_item->enclosure()->url();
    ASSERT_EQ(enclosureURL, QUrl(QStringLiteral("https://example.com/Site/podcast/custom/episode.mp3")));
    VLEnclosureUploadSettingsPanel panel(&m_window);
    showSheet(panel, m_upload);
    EXPECT_EQ(panel.feedItem(), m_item);
    EXPECT_EQ(panel.originalFileUpload(), m_upload);
    EXPECT_NE(panel.fileUpload(), m_upload);

    chooseInPopup(panel, QStringLiteral("archive"));
    edit(panel.serverPathField(), QStringLiteral("elsewhere"));
    edit(panel.serverFilenameField(), QStringLiteral("renamed.mp3"));
    // Choosing a file replaces the name typed just before: "My Song.mp3" becomes "my-song.mp3",
    // lower case with a hyphen for the space, and "renamed.mp3" is lost.
    m_chosenFile = VLTest::makeTemporaryFolder() + QStringLiteral("/My Song.mp3");
    writeFile(m_chosenFile, QByteArray(100, 'b'));
    panel.chooseLocalFile();
    // The chooser opened beside the current enclosure file, with the sheet's texts.
    ASSERT_TRUE(m_chooserRequest.has_value());
    EXPECT_EQ(m_chooserRequest->startFolder, QFileInfo(m_episodeFile).absolutePath());
    EXPECT_EQ(m_chooserRequest->message, QStringLiteral("Choose the file to upload:"));
    EXPECT_EQ(m_chooserRequest->prompt, QStringLiteral("Choose"));
    // A new enclosure record for the same item, named for the server after the chosen file.
    const auto chosen = std::dynamic_pointer_cast<VLEnclosureUpload>(panel.fileUpload());
    ASSERT_TRUE(chosen);
    EXPECT_NE(chosen, m_upload);
    // The class name is that of the MP3 media file although the C++ object is a VLEnclosureUpload,
    // as the cast above proves.
    EXPECT_EQ(chosen->className(), VLMP3MediaFile::ClassName);
    EXPECT_EQ(chosen->feedItem(), m_item);
    EXPECT_EQ(chosen->localFilename(), m_chosenFile);
    EXPECT_EQ(chosen->serverFilename(), QStringLiteral("my-song.mp3"));
    EXPECT_EQ(panel.serverFilenameField()->text(), QStringLiteral("my-song.mp3"));

    panel.cancel();
    EXPECT_EQ(m_codes, QList<int>{0});
    EXPECT_FALSE(panel.isVisible());
    EXPECT_EQ(m_item->enclosure()->url(), enclosureURL);
    // Compares pointers: the item must still hold the very same record, not an equal copy.
    EXPECT_EQ(m_item->itemAttributes()->enclosureUpload(), m_upload);
    EXPECT_EQ(m_upload->server(), m_local);
    EXPECT_EQ(m_upload->serverPath(), QStringLiteral("podcast/custom"));
    EXPECT_EQ(m_upload->serverFilename(), QStringLiteral("episode.mp3"));
    EXPECT_EQ(m_upload->localFilename(), m_episodeFile);
}

TEST_F(VLUploadSettingsPanelTests, AnotherServerTakesTheDefaultFolderAndTheRecordsOwnServerItsFolder)
{
    VLEnclosureUploadSettingsPanel panel(&m_window);
    showSheet(panel, m_upload);
    EXPECT_EQ(panel.serverPopup()->currentText(), QStringLiteral("Site"));
    // Listed by name ignoring case, after the choice of none.
    EXPECT_EQ(panel.serverPopup()->itemText(1), QStringLiteral("archive"));

    // The folder follows the server. "archive" is not the record's server, so the field takes the
    // feed's "media"; going back to "Site" restores "podcast/custom" even though "media" was shown
    // in between. With "None" the server is null and the folder is "media" again.
    chooseInPopup(panel, QStringLiteral("archive"));
    EXPECT_EQ(panel.fileUpload()->server(), m_other);
    EXPECT_EQ(panel.serverPathField()->text(), QStringLiteral("media"));
    chooseInPopup(panel, QStringLiteral("Site"));
    EXPECT_EQ(panel.serverPathField()->text(), QStringLiteral("podcast/custom"));
    chooseInPopup(panel, QStringLiteral("None"));
    EXPECT_EQ(panel.fileUpload()->server(), nullptr);
    EXPECT_EQ(panel.fileUpload()->serverPath(), QStringLiteral("media"));

    // This sheet can be saved without a server, unlike the one-off upload sheet tested further
    // down.
    panel.saveChanges();
    EXPECT_EQ(m_codes, QList<int>{1});
    // Saved or not, the item's enclosure waits for the caller to store the record.
    EXPECT_EQ(m_item->enclosure()->url(), QUrl(QStringLiteral("https://example.com/Site/podcast/custom/episode.mp3")));
    EXPECT_EQ(m_upload->server(), m_local);
}

TEST_F(VLUploadSettingsPanelTests, SaveRemoveAndAnEmptyServerFilename)
{
    const auto upload = VLFileUpload::fileUploadWithPath(m_episodeFile);
    upload->setServer(m_local);
    VLUploadSettingsPanel panel(&m_window);

    // An empty name is refused and the sheet stays.
    showSheet(panel, upload);
    // With an empty string this only selects the text, so the field is then cleared and
    // textEdited, which clear() does not emit, is sent by hand.
    edit(panel.serverFilenameField(), QString());
    panel.serverFilenameField()->clear();
    emit panel.serverFilenameField()->textEdited(QString());
    panel.saveChanges();
    // The text ends in a bar because this alert names no buttons of its own.
    EXPECT_EQ(m_alerts, QStringList{QStringLiteral(
                            "Server filename is empty.|Enter a name for the file on the server and try again.|")});
    EXPECT_TRUE(panel.isVisible());
    EXPECT_TRUE(m_codes.isEmpty());

    // Remove answered Cancel keeps the sheet; answered Remove ends it with 1 and no record.
    m_alerts.clear();
    m_alertAnswer = 1;
    panel.remove();
    EXPECT_EQ(m_alerts, QStringList{QStringLiteral("Are you sure you want to remove this file upload?|"
                                                   "The file will no longer be uploaded.|Remove,Cancel")});
    EXPECT_TRUE(panel.isVisible());
    m_alertAnswer = 0;
    panel.remove();
    // A single code proves that the refused save and the cancelled removal reported nothing.
    // Removal ends with 1 just as saving does, so a caller tells them apart by the null
    // fileUpload().
    EXPECT_EQ(m_codes, QList<int>{1});
    EXPECT_EQ(panel.fileUpload(), nullptr);
    EXPECT_EQ(upload->serverFilename(), QStringLiteral("episode.mp3"));

    // Saving hands back the edited copy; the passed record stays as it was.
    showSheet(panel, upload);
    edit(panel.serverFilenameField(), QStringLiteral("show.mp3"));
    panel.saveChanges();
    // The extra parentheses keep the preprocessor from splitting the macro's arguments at the
    // comma inside the braces.
    EXPECT_EQ(m_codes, (QList<int>{1, 1}));
    ASSERT_TRUE(panel.fileUpload());
    EXPECT_EQ(panel.fileUpload()->serverFilename(), QStringLiteral("show.mp3"));
    EXPECT_EQ(upload->serverFilename(), QStringLiteral("episode.mp3"));
}

TEST_F(VLUploadSettingsPanelTests, TheModalPanelAnswersYesForSaveAndNoForCancel)
{
    const auto upload = VLFileUpload::fileUploadWithPath(m_episodeFile);
    VLUploadSettingsPanel panel;
    for (const bool save : {true, false}) {
        // showPanelForUpload() does not return until the panel is closed, so the answer is queued
        // first and runs inside the panel's own event loop.
        QTimer::singleShot(0, &panel, [&panel, save] {
            EXPECT_TRUE(panel.isModal());
            EXPECT_FALSE(panel.workingAsSheet());
            save ? panel.saveChanges() : panel.cancel();
        });
        EXPECT_EQ(panel.showPanelForUpload(upload, {}), save);
        EXPECT_FALSE(panel.isVisible());
    }
}

TEST_F(VLUploadSettingsPanelTests, TheLocalFileFolderAndLastUploadShowInTheSheet)
{
    const auto upload = VLFileUpload::fileUploadWithPath(m_episodeFile);
    upload->setServer(m_local);
    const QDateTime uploaded(QDate(2026, 3, 4), QTime(5, 6), Qt::UTC);
    upload->setDateLastUploaded(uploaded);
    VLUploadSettingsPanel panel(&m_window);
    showSheet(panel, upload);
    // The time is given in UTC and shown in local time. The expected text goes through the same
    // conversion and locale, so the test passes in any time zone.
    EXPECT_EQ(panel.lastUploadedField()->text(), QLocale().toString(uploaded.toLocalTime(), QLocale::ShortFormat));
    EXPECT_EQ(panel.localFileLabel()->text(), QStringLiteral("episode.mp3"));

    // A local-folder server's folder is chosen inside its site folder.
    QDir(m_site).mkpath(QStringLiteral("shows/weekly"));
    // The chooser answers with an absolute path, and the panel keeps only the part below the site
    // folder: m_site/shows/weekly becomes "shows/weekly".
    const VLSiteFolderChooser::Presenter previous = VLSiteFolderChooser::setPresenter(
        [this](const VLSiteFolderChooser::Request &) { return m_site + QStringLiteral("/shows/weekly"); });
    panel.chooseServerPath();
    // Restored here because TearDown does not put this presenter back and the lambda captures the
    // fixture.
    VLSiteFolderChooser::setPresenter(previous);
    EXPECT_EQ(panel.fileUpload()->serverPath(), QStringLiteral("shows/weekly"));
    EXPECT_EQ(panel.serverPathField()->text(), QStringLiteral("shows/weekly"));

    // The chooser offers only the types asked for; a cancelled choice changes nothing.
    panel.cancel();
    // Called directly rather than through showSheet(), which passes no file types. The empty
    // completion must be tolerated when the sheet is cancelled.
    panel.showSheetForUpload(upload, {QStringLiteral("mp3")}, &m_window, {});
    m_chosenFile.clear();
    panel.chooseLocalFile();
    EXPECT_EQ(m_chooserRequest->fileTypes, QStringList{QStringLiteral("mp3")});
    EXPECT_EQ(panel.fileUpload()->localFilename(), m_episodeFile);
    panel.cancel();
}

TEST_F(VLUploadSettingsPanelTests, TheOneOffUploadSheetUploadsOnlyToAChosenServer)
{
    const auto upload = VLFileUpload::fileUploadWithPath(m_episodeFile);
    VLFileUploadSettingsPanel panel(&m_window);
    // A fresh upload has no server yet, so the button starts disabled; it must also be disabled
    // again when the choice returns to "None".
    showSheet(panel, upload);
    EXPECT_EQ(panel.saveButton()->text(), QStringLiteral("Upload"));
    EXPECT_FALSE(panel.saveButton()->isEnabled());
    chooseInPopup(panel, QStringLiteral("Site"));
    EXPECT_TRUE(panel.saveButton()->isEnabled());
    chooseInPopup(panel, QStringLiteral("None"));
    EXPECT_FALSE(panel.saveButton()->isEnabled());
    panel.cancel();
}

TEST_F(VLUploadSettingsPanelTests, TheResetAccessoryTellsWhetherMissingFilesAreIgnored)
{
    VLResetUploadFilesAccessoryViewController accessory;
    EXPECT_FALSE(accessory.ignoresMissingFiles());
    accessory.missingFilesButton()->click();
    EXPECT_TRUE(accessory.ignoresMissingFiles());
}

TEST_F(VLUploadSettingsPanelTests, SavesAPictureOfTheEnclosureSheet)
{
    VLEnclosureUploadSettingsPanel panel(&m_window);
    showSheet(panel, m_upload);
    // Waits until the window system has really shown the sheet before it is painted into the
    // picture.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    const QString folder = QStringLiteral(VELMOR_SCREENSHOT_DIR);
    // mkpath() creates missing parent folders and also succeeds when the folder is already there.
    ASSERT_TRUE(QDir().mkpath(folder));
    EXPECT_TRUE(panel.grab().save(folder + QStringLiteral("/enclosure-upload-settings.png")));
    EXPECT_TRUE(panel.helpButton()->isVisible());
    panel.cancel();
}
