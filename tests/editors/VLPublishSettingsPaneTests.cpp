/*
 * Checks the publishing settings of a feed: its servers, the folders on them and the script run
 * after publishing. Two helpers are tested alone first, one deciding whether a chosen folder lies
 * within a site, the other listing the scripts on offer. The pane is then driven through its file
 * panel, popups and commands against local folders, and at last through the server browser against
 * an FTP server. A choice passes from the panel, popup or browser into the feed's attributes,
 * where folders are stored relative to the site folder of their server.
 */
#include "VLFeedInfoTestFixture.h"

#include "editors/VLPostPublishingScriptChoices.h"
#include "editors/VLPublishSettingsInfoViewController.h"
#include "editors/VLSiteFolderBounds.h"
#include "model/VLFeed.h"
#include "model/VLLibraryManager.h"
#include "platform/VLUndoManager.h"
#include "servers/VLFTPServer.h"
#include "servers/VLFileServer.h"
#include "servers/VLServerFile.h"
#include "servers/ui/VLServerBrowserController.h"
#include "VLOpenedURLRecorder.h"
#include "VLScriptedAlerts.h"
#include "VLVsftpdSuite.h"
#include "VLTestSupport.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>

#include <unistd.h>

namespace {

// Returns void because the ASSERT macros need it. A failure ends this helper, and the calling test
// goes on, already marked as failed.
void writeScript(const QString &path, QFile::Permissions permissions)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\nexit 0\n");
    file.close();
    ASSERT_TRUE(file.setPermissions(permissions));
}

// This is mode 0750. The tests add a single write bit for group or others to see that bit alone
// keep a script off the list.
constexpr QFile::Permissions ScriptPermissions =
    QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup;

// A separator has no text, so it appears as an empty string in the expected lists.
QStringList popupTitles(const QComboBox *popup)
{
    QStringList titles;
    for (int index = 0; index < popup->count(); ++index)
        titles.append(popup->itemText(index));
    return titles;
}

// Accepting as the Choose button does: the dialog's own checks run first.
void acceptPanel(QFileDialog *panel)
{
    // QFileDialog narrows accept to protected, so it is called through QDialog. The call is
    // virtual, so the file dialog's own version still runs.
    static_cast<QDialog *>(panel)->accept();
}

} // namespace

// A site folder with subfolders, a sibling whose name begins with the site's, and a link leading out.
class VLSiteFolderBoundsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_root = VLTest::makeTemporaryFolder();
        QDir(m_root).mkpath(u"www/a/b"_qs);
        // A plain comparison of path beginnings would take "www2" for part of "www".
        QDir(m_root).mkpath(u"www2"_qs);
        QDir(m_root).mkpath(u"outside"_qs);
        ASSERT_TRUE(QFile::link(m_root + u"/outside"_qs, m_root + u"/www/out"_qs));
        // This link stays within the site, so a folder reached through it must be accepted, unlike
        // one reached through "out".
        ASSERT_TRUE(QFile::link(m_root + u"/www/a"_qs, m_root + u"/www/inner"_qs));
    }

    QString m_root;
};

TEST_F(VLSiteFolderBoundsTest, RelativePathsOfChosenFolders)
{
    // An empty relative path means the site folder itself, while nullopt means the choice is
    // refused. Links and ".." are resolved before comparing: "www/inner/b" is really "www/a/b" and
    // gives "a/b", while "www/out" is really "outside" and is refused. A folder that does not
    // exist is refused even where its path lies within the site, and a missing site refuses even
    // itself.
    const struct
    {
        QString site;
        QString chosen;
        std::optional<QString> relative;
    } cases[] = {
        {u"www"_qs, u"www"_qs, QString()},
        {u"www/"_qs, u"www"_qs, QString()},
        {u"www"_qs, u"www/a/b"_qs, u"a/b"_qs},
        {u"www"_qs, u"www/a/b/../.."_qs, QString()},
        {u"www/a/.."_qs, u"www/a"_qs, u"a"_qs},
        {u"www"_qs, u"www/inner/b"_qs, u"a/b"_qs},
        {u"www"_qs, u""_qs, std::nullopt},
        {u"www"_qs, u"www2"_qs, std::nullopt},
        {u"www"_qs, u"www/out"_qs, std::nullopt},
        {u"www"_qs, u"www/.."_qs, std::nullopt},
        {u"www"_qs, u"www/missing"_qs, std::nullopt},
        {u"missing"_qs, u"missing"_qs, std::nullopt},
    };
    for (const auto &test : cases) {
        const VLSiteFolderBounds bounds(m_root + u'/' + test.site);
        // An empty choice is passed on as an empty path. Joined to the root it would name the root
        // folder, which is a different case.
        const QString chosen = test.chosen.isEmpty() ? QString() : m_root + u'/' + test.chosen;
        EXPECT_EQ(bounds.relativePath(chosen), test.relative) << test.site.toStdString() << " "
                                                              << test.chosen.toStdString();
    }
}

TEST_F(VLSiteFolderBoundsTest, StartsAtTheCurrentFolderOnlyWhenItIsInside)
{
    const VLSiteFolderBounds bounds(m_root + u"/www"_qs);
    EXPECT_EQ(bounds.startingFolder(u"a/b"_qs), m_root + u"/www/a/b"_qs);
    // With no current folder, or one that is gone, climbs out by ".." or leaves through a link,
    // the chooser starts at the site folder instead.
    EXPECT_EQ(bounds.startingFolder(QString()), m_root + u"/www"_qs);
    EXPECT_EQ(bounds.startingFolder(u"gone"_qs), m_root + u"/www"_qs);
    EXPECT_EQ(bounds.startingFolder(u"../www2"_qs), m_root + u"/www"_qs);
    EXPECT_EQ(bounds.startingFolder(u"out"_qs), m_root + u"/www"_qs);
    EXPECT_FALSE(VLSiteFolderBounds(m_root + u"/missing"_qs).siteFolderExists());
}

// The user scripts folder, emptied after each test.
class VLPostPublishingScriptChoicesTest : public ::testing::Test
{
protected:
    void TearDown() override { QDir(folder).removeRecursively(); }

    // GoogleTest builds a new fixture object for each test, so the folder is asked for again after
    // the previous test removed it.
    const QString folder = VLLibraryManager::sharedManager().userScriptsFolderURL().toLocalFile();
};

TEST_F(VLPostPublishingScriptChoicesTest, ListsOnlyScriptsThatMayRun)
{
    writeScript(folder + u"/Upload Done.sh"_qs, ScriptPermissions);
    writeScript(folder + u"/notify"_qs, ScriptPermissions);
    // From here each entry breaks one condition: not executable, hidden by its leading dot,
    // writable by the group, writable by others, a folder, and a link, even though the link's
    // target is itself listed.
    writeScript(folder + u"/notes.txt"_qs, QFile::ReadOwner | QFile::WriteOwner);
    writeScript(folder + u"/.hidden.sh"_qs, ScriptPermissions);
    writeScript(folder + u"/shared.sh"_qs, ScriptPermissions | QFile::WriteGroup);
    writeScript(folder + u"/open.sh"_qs, ScriptPermissions | QFile::WriteOther);
    QDir(folder).mkpath(u"folder.sh"_qs);
    ASSERT_TRUE(QFile::link(folder + u"/notify"_qs, folder + u"/link.sh"_qs));
    // Giving a file to another owner takes root rights, so this case is added when the tests run
    // as root. The expected list is the same either way.
    if (geteuid() == 0) {
        writeScript(folder + u"/theirs.sh"_qs, ScriptPermissions);
        ASSERT_EQ(::chown(QFile::encodeName(folder + u"/theirs.sh"_qs).constData(), 65534, 65534), 0);
    }

    const QUrl notify = QUrl::fromLocalFile(folder + u"/notify"_qs);
    const auto listing = VLPostPublishingScriptChoices::listScripts(QUrl::fromLocalFile(folder), notify);
    QStringList titles;
    for (const auto &choice : listing.choices)
        titles.append(choice.title);
    // Titles drop the extension and are sorted ignoring case. A case-sensitive sort would put
    // "Upload Done" before "notify".
    EXPECT_EQ(titles, (QStringList{u"notify"_qs, u"Upload Done"_qs}));
    EXPECT_EQ(listing.selectedIndex, 0);
    EXPECT_EQ(listing.choices.at(1).url, QUrl::fromLocalFile(folder + u"/Upload Done.sh"_qs));

    const auto none = VLPostPublishingScriptChoices::listScripts(QUrl::fromLocalFile(folder), QUrl());
    // Without a stored script nothing is selected, which -1 tells apart from the first entry.
    EXPECT_EQ(none.selectedIndex, -1);
}

TEST_F(VLPostPublishingScriptChoicesTest, KeepsAScriptThatIsNotListedAsMissing)
{
    writeScript(folder + u"/a.sh"_qs, ScriptPermissions);
    // One stored script is gone from the folder and the other lies outside it. Each is added after
    // "a.sh", so it lands at index 1, is selected and reads, for example, "gone (missing)". Its
    // URL stays exactly as stored, ".." included.
    for (const QString &stored : {folder + u"/gone.sh"_qs, folder + u"/../elsewhere.sh"_qs}) {
        const auto listing =
            VLPostPublishingScriptChoices::listScripts(QUrl::fromLocalFile(folder), QUrl::fromLocalFile(stored));
        ASSERT_EQ(listing.choices.size(), 2);
        EXPECT_EQ(listing.selectedIndex, 1);
        EXPECT_TRUE(listing.choices.at(1).missing);
        EXPECT_EQ(listing.choices.at(1).title, QFileInfo(stored).completeBaseName() + u" (missing)"_qs);
        EXPECT_EQ(listing.choices.at(1).url, QUrl::fromLocalFile(stored));
    }
    // A folder that cannot be found gives an empty list when no script is stored either.
    const auto missingFolder = VLPostPublishingScriptChoices::listScripts(
        QUrl::fromLocalFile(folder + u"/none"_qs), QUrl());
    EXPECT_TRUE(missingFolder.choices.isEmpty());
}

// The podcast published to a local-folder server whose site folder has subfolders.
class VLPublishSettingsPaneTest : public VLFeedInfoTestFixture
{
protected:
    void SetUp() override
    {
        VLFeedInfoTestFixture::SetUp();
        m_root = VLTest::makeTemporaryFolder();
        m_site = m_root + u"/www"_qs;
        QDir(m_root).mkpath(u"www/media/audio"_qs);
        QDir(m_root).mkpath(u"www2"_qs);
        m_server = addFileServer(u"Site"_qs, m_site);
        m_podcast->feedAttributes()->setServer(m_server);
        // The paths start empty, so a chooser opens at the site folder unless a test sets another
        // one.
        m_podcast->feedAttributes()->setServerPath(QString());
        m_podcast->feedAttributes()->setImagesPath(QString());
        m_podcast->feedAttributes()->setEnclosuresPath(QString());
        m_scripts = VLLibraryManager::sharedManager().userScriptsFolderURL().toLocalFile();
        // Cleared after the feed is prepared, so later checks of the undo manager do not see the
        // setup. The pane is created last and reads the finished feed.
        undoManager().removeAllActions();
        m_pane = std::make_unique<VLPublishSettingsInfoViewController>();
        m_pane->setSelectedFeed(m_podcast);
    }

    void TearDown() override
    {
        // The pane works on the feed and library, so it goes before the base class takes those
        // down.
        m_pane.reset();
        QDir(m_scripts).removeRecursively();
        VLFeedInfoTestFixture::TearDown();
    }

    std::shared_ptr<VLFileServer> addFileServer(const QString &name, const QString &path)
    {
        auto server = VLFileServer::fileServer();
        server->setName(name);
        server->setPath(path);
        m_library->addServer(server);
        return server;
    }

    // Opens the chooser of the tag and answers its panel: the folder shown when it is accepted.
    QFileDialog *openChooser(int tag)
    {
        // A tag other than the feed's or the images' is treated as the enclosures'. The result is
        // null when the pane refused to open a panel.
        if (tag == VLPublishSettingsInfoViewController::FeedServerTag)
            m_pane->chooseServerPath();
        else if (tag == VLPublishSettingsInfoViewController::ImagesServerTag)
            m_pane->chooseImagesPath();
        else
            m_pane->chooseEnclosuresPath();
        return m_pane->openPanel();
    }

    QString m_root;
    QString m_site;
    QString m_scripts;
    std::shared_ptr<VLFileServer> m_server;
    std::unique_ptr<VLPublishSettingsInfoViewController> m_pane;
};

TEST_F(VLPublishSettingsPaneTest, LocalChooserStoresFoldersRelativeToTheSite)
{
    using Pane = VLPublishSettingsInfoViewController;
    VLScriptedAlerts alerts;
    // The site folder itself is stored as an empty path, and "media/audio/.." as "media", so what
    // is stored is the resolved folder and not the path as given.
    const struct
    {
        int tag;
        QString folder;
        QString stored;
    } cases[] = {
        {Pane::FeedServerTag, u"media/audio"_qs, u"media/audio"_qs},
        {Pane::FeedServerTag, QString(), QString()},
        {Pane::ImagesServerTag, u"media"_qs, u"media"_qs},
        {Pane::EnclosuresServerTag, u"media/audio/.."_qs, u"media"_qs},
    };
    const auto &attributes = m_podcast->feedAttributes();
    for (const auto &test : cases) {
        // All three paths start as "old", so an empty result proves that the path was written and
        // not merely left empty.
        attributes->setServerPath(u"old"_qs);
        attributes->setImagesPath(u"old"_qs);
        attributes->setEnclosuresPath(u"old"_qs);
        QFileDialog *panel = openChooser(test.tag);
        ASSERT_TRUE(panel);
        // A native dialog could not be driven from here: the tests set its directory and, further
        // down, look up a widget inside it.
        EXPECT_TRUE(panel->testOption(QFileDialog::DontUseNativeDialog));
        EXPECT_EQ(panel->fileMode(), QFileDialog::Directory);
        EXPECT_EQ(QDir(panel->directory()).canonicalPath(), QDir(m_site).canonicalPath());
        panel->setDirectory(QDir(m_site).filePath(test.folder));
        acceptPanel(panel);
        endEvent();
        EXPECT_FALSE(m_pane->openPanel());
        const QString stored = test.tag == Pane::FeedServerTag     ? attributes->serverPath()
                               : test.tag == Pane::ImagesServerTag ? attributes->imagesPath()
                                                                   : attributes->enclosuresPath();
        EXPECT_EQ(stored, test.stored) << test.folder.toStdString();
    }
    EXPECT_TRUE(alerts.alerts.isEmpty());
    // The current folder is where the next chooser starts.
    attributes->setImagesPath(u"media/audio"_qs);
    QFileDialog *panel = openChooser(Pane::ImagesServerTag);
    EXPECT_EQ(QDir(panel->directory()).canonicalPath(), QDir(m_site + u"/media/audio"_qs).canonicalPath());
    // Cancelling must leave the stored folder as it was.
    panel->reject();
    endEvent();
    EXPECT_EQ(attributes->imagesPath(), u"media/audio"_qs);
}

TEST_F(VLPublishSettingsPaneTest, LocalChooserRefusesFoldersOutsideTheSite)
{
    VLScriptedAlerts alerts;
    ASSERT_TRUE(QFile::link(m_root + u"/www2"_qs, m_site + u"/out"_qs));
    const auto &attributes = m_podcast->feedAttributes();
    // A valid folder is stored first, so each refusal can be seen to leave it unchanged.
    attributes->setServerPath(u"media"_qs);
    // The three are the site's parent, the sibling whose name begins like the site's, and a link
    // that sits in the site but leads out of it.
    for (const QString &outside : {m_root, m_root + u"/www2"_qs, m_site + u"/out"_qs}) {
        alerts.alerts.clear();
        QFileDialog *panel = openChooser(VLPublishSettingsInfoViewController::FeedServerTag);
        ASSERT_TRUE(panel);
        // Moving out is refused at once, and the panel goes back to the site folder.
        emit panel->directoryEntered(outside);
        // Exactly one alert also means that sending the panel back does not raise a second one.
        ASSERT_EQ(alerts.alerts.size(), 1);
        EXPECT_EQ(alerts.alerts.first().messageText,
                  u"You cannot choose a folder that is not a subfolder of the web site folder."_qs);
        EXPECT_EQ(alerts.alerts.first().informativeText,
                  u"The web site is currently served from %1. You cannot choose a folder that is not a "
                  "subfolder of this folder."_qs.arg(m_site));
        // The panel returns to the site folder itself and not to "media", where it was opened.
        EXPECT_EQ(QDir(panel->directory()).canonicalPath(), QDir(m_site).canonicalPath());
        // A path typed into the name field is checked when the panel is accepted.
        alerts.alerts.clear();
        // "fileNameEdit" is the object name Qt gives the name field of its own dialog. Typing
        // there skips directoryEntered, so the check on accepting has to catch the path.
        panel->findChild<QLineEdit *>(u"fileNameEdit"_qs)->setText(outside);
        acceptPanel(panel);
        endEvent();
        EXPECT_EQ(alerts.alerts.size(), 1);
        EXPECT_EQ(attributes->serverPath(), u"media"_qs) << outside.toStdString();
        // A refused panel may still be open. It is dismissed so that the next round starts with a
        // new one.
        if (m_pane->openPanel())
            m_pane->openPanel()->reject();
        endEvent();
    }
}

TEST_F(VLPublishSettingsPaneTest, MissingSiteFolderStopsOnlyTheImagesAndEnclosuresChoosers)
{
    VLScriptedAlerts alerts;
    // The trailing slash is kept on purpose: the alert quotes the path as the server stores it.
    m_server->setPath(m_root + u"/gone/"_qs);
    for (const int tag : {VLPublishSettingsInfoViewController::ImagesServerTag,
                          VLPublishSettingsInfoViewController::EnclosuresServerTag}) {
        alerts.alerts.clear();
        EXPECT_FALSE(openChooser(tag));
        ASSERT_EQ(alerts.alerts.size(), 1);
        EXPECT_EQ(alerts.alerts.first().messageText,
                  u"Cannot browse the server path because the site folder does not exist."_qs);
        EXPECT_EQ(alerts.alerts.first().informativeText,
                  u"The site folder at \"%1/gone/\" cannot be found. Choose a site folder and try again."_qs.arg(
                      m_root));
    }
    // The feed's own chooser still opens although the same site folder is missing.
    QFileDialog *panel = openChooser(VLPublishSettingsInfoViewController::FeedServerTag);
    ASSERT_TRUE(panel);
    panel->reject();
    endEvent();
}

TEST_F(VLPublishSettingsPaneTest, ImagesChooserUsesTheirOwnServerElseTheFeeds)
{
    const QString other = m_root + u"/images"_qs;
    QDir().mkpath(other + u"/big"_qs);
    // Without an images server, the images chooser browses the feed server's site.
    QFileDialog *panel = openChooser(VLPublishSettingsInfoViewController::ImagesServerTag);
    EXPECT_EQ(QDir(panel->directory()).canonicalPath(), QDir(m_site).canonicalPath());
    panel->reject();
    endEvent();

    auto images = addFileServer(u"images"_qs, other);
    // The server was added while the pane was already showing this feed. Selecting another feed
    // and coming back has the popup checked after a fresh selection.
    m_pane->setSelectedFeed(m_plain);
    m_pane->setSelectedFeed(m_podcast);
    QComboBox *popup = m_pane->serverPopup(VLPublishSettingsInfoViewController::ImagesServerTag);
    // "Feed Server" comes first and stands for having no separate images server. The servers
    // follow by name, so "images" is at index 1.
    EXPECT_EQ(popupTitles(popup), (QStringList{u"Feed Server"_qs, u"images"_qs, u"Site"_qs}));
    popup->setCurrentIndex(1);
    // Qt sends activated for a user's choice but not for setCurrentIndex, so the test emits it
    // itself.
    emit popup->activated(1);
    EXPECT_EQ(m_podcast->feedAttributes()->imagesServer(), images);
    EXPECT_EQ(m_podcast->feedAttributes()->server(), m_server);
    panel = openChooser(VLPublishSettingsInfoViewController::ImagesServerTag);
    EXPECT_EQ(QDir(panel->directory()).canonicalPath(), QDir(other).canonicalPath());
    panel->setDirectory(other + u"/big"_qs);
    acceptPanel(panel);
    endEvent();
    // The path is now relative to the images server's folder and not to the feed server's site.
    EXPECT_EQ(m_podcast->feedAttributes()->imagesPath(), u"big"_qs);
}

TEST_F(VLPublishSettingsPaneTest, ScriptPopupKeepsAMissingScriptAndSetsTheChoiceUndoably)
{
    writeScript(m_scripts + u"/after.sh"_qs, ScriptPermissions);
    const QUrl gone = QUrl::fromLocalFile(m_scripts + u"/gone.sh"_qs);
    m_podcast->feedAttributes()->setPostPublishingScriptURL(gone);
    // Storing the script may itself be undoable, so the history is cleared here. The check of
    // canUndo below then shows that displaying a missing script changes nothing in the feed.
    undoManager().removeAllActions();
    m_pane->setSelectedFeed(m_plain);
    m_pane->setSelectedFeed(m_podcast);

    QComboBox *popup = m_pane->scriptsPopup();
    EXPECT_EQ(popupTitles(popup),
              (QStringList{u"No Script"_qs, u"after"_qs, u"gone (missing)"_qs, QString(), u"Open Scripts Folder"_qs}));
    // Index 2 is the missing script, after "No Script" and "after". The separator and the command
    // to open the folder come last.
    EXPECT_EQ(popup->currentIndex(), 2);
    EXPECT_EQ(m_podcast->feedAttributes()->postPublishingScriptURL(), gone);
    EXPECT_FALSE(undoManager().canUndo());

    popup->setCurrentIndex(1);
    emit popup->activated(1);
    endEvent();
    EXPECT_EQ(m_podcast->feedAttributes()->postPublishingScriptURL(), QUrl::fromLocalFile(m_scripts + u"/after.sh"_qs));
    EXPECT_EQ(undoManager().undoActionName(), u"Set Script"_qs);
    // The missing entry was there only because the feed still referred to it, so it disappears
    // once another script is stored.
    EXPECT_EQ(popupTitles(popup), (QStringList{u"No Script"_qs, u"after"_qs, QString(), u"Open Scripts Folder"_qs}));

    VLOpenedURLRecorder opened;
    // Removing the folder shows that the command creates it again before opening it. The script
    // chosen above is deleted with it, so the refreshed popup lists it as missing, still selected.
    QDir(m_scripts).removeRecursively();
    // The last entry is a command and not a script, so activating it must not change the stored
    // choice.
    emit popup->activated(popup->count() - 1);
    EXPECT_EQ(opened.openedURLs, QList<QUrl>{VLLibraryManager::sharedManager().userScriptsFolderURL()});
    EXPECT_TRUE(QFileInfo(m_scripts).isDir());
    EXPECT_EQ(popupTitles(popup),
              (QStringList{u"No Script"_qs, u"after (missing)"_qs, QString(), u"Open Scripts Folder"_qs}));
    EXPECT_EQ(popup->currentIndex(), 1);

    popup->setCurrentIndex(0);
    emit popup->activated(0);
    EXPECT_TRUE(m_podcast->feedAttributes()->postPublishingScriptURL().isEmpty());
}

TEST_F(VLPublishSettingsPaneTest, UploadCommandsConfirmFirst)
{
    // What is checked is the wording of the two questions and their buttons, not what happens to
    // the uploads.
    VLScriptedAlerts alerts(1);
    m_pane->uploadAllFilesAgain();
    m_pane->removeAllUploads();
    ASSERT_EQ(alerts.alerts.size(), 2);
    EXPECT_EQ(alerts.alerts.at(0).messageText, u"Are you sure you want to upload all files again?"_qs);
    EXPECT_EQ(alerts.alerts.at(0).informativeText,
              u"This will set all image and enclosure uploads to be uploaded again the next time the feed is "
              "published.\n\nAny missing files will not be flagged unless you disable the option below."_qs);
    // The text speaks of an option below, so the alert must come with a checkbox.
    EXPECT_FALSE(alerts.alerts.at(0).checkboxTitle.isEmpty());
    EXPECT_EQ(alerts.alerts.at(0).buttonTitles, (QStringList{u"Upload Files Again"_qs, u"Cancel"_qs}));
    EXPECT_EQ(alerts.alerts.at(1).messageText,
              u"Are you sure you want to remove all file uploads associated with this feed?"_qs);
    EXPECT_EQ(alerts.alerts.at(1).informativeText,
              u"All the file uploads will be removed, including any not yet published."_qs);
    EXPECT_EQ(alerts.alerts.at(1).buttonTitles, (QStringList{u"Remove"_qs, u"Cancel"_qs}));
}

TEST_F(VLPublishSettingsPaneTest, ServerPopupsAreSortedAndShowNoneForARemovedServer)
{
    addFileServer(u"alpha"_qs, m_root);
    addFileServer(u"Beta"_qs, m_root);
    m_pane->setSelectedFeed(m_plain);
    m_pane->setSelectedFeed(m_podcast);
    QComboBox *popup = m_pane->serverPopup(VLPublishSettingsInfoViewController::FeedServerTag);
    // "None" stays on top and the servers are sorted ignoring case, which puts "Beta" before
    // "Site" and "Site" at index 3.
    EXPECT_EQ(popupTitles(popup), (QStringList{u"None"_qs, u"alpha"_qs, u"Beta"_qs, u"Site"_qs}));
    EXPECT_EQ(popup->currentIndex(), 3);
    m_pane->setSelectedFeed(m_plain);
    // Switching to the other feed must move the popup back to "None" and clear the path field, so
    // nothing of the podcast's settings stays on show.
    EXPECT_EQ(popup->currentIndex(), 0);
    EXPECT_EQ(m_pane->pathField(VLPublishSettingsInfoViewController::FeedServerTag)->text(), QString());
}

// The podcast's images go to a folder of a real FTP server; the pane chooses it through the server browser.
class VLPublishSettingsRemoteTest : public VLVsftpdSuite<VLFeedInfoTestFixture>
{
protected:
    void SetUp() override
    {
        VLVsftpdSuite::SetUp();
        requireServer();
        // The server record below starts at "/site", so the images path "images/2024" leads to
        // this folder.
        QDir().mkpath(s_ftp->rootFolder() + u"/site/images/2024"_qs);
        m_server = studioRecord(u"/site"_qs);
        m_library->addServer(m_server);
        m_podcast->feedAttributes()->setServer(m_server);
        m_podcast->feedAttributes()->setImagesPath(u"images/2024"_qs);
        m_pane = std::make_unique<VLPublishSettingsInfoViewController>();
        m_pane->setSelectedFeed(m_podcast);
        m_pane->show();
    }

    void TearDown() override
    {
        m_pane.reset();
        VLFeedInfoTestFixture::TearDown();
    }

    std::shared_ptr<VLFTPServer> m_server;
    std::unique_ptr<VLPublishSettingsInfoViewController> m_pane;
};

TEST_F(VLPublishSettingsRemoteTest, TheBrowsersChoiceBecomesTheFolder)
{
    // Cancelling goes first because it leaves "images/2024" stored. After a choice the stored path
    // is "images", and the next browser would not open where the wait below expects it.
    for (const bool choose : {false, true}) {
        m_pane->chooseImagesPath();
        VLServerBrowserController *browser = m_pane->serverBrowser();
        // The browser loads folders in the background, so the test waits until the transfer is
        // over and the stored folder is the current one.
        ASSERT_TRUE(VLTest::waitUntil([browser] {
            const auto &folder = browser->state().currentFolder();
            return browser->isVisible() && !browser->transferInProgress() && folder &&
                   folder->path().endsWith(u"images/2024"_qs);
        }, std::chrono::seconds(20)));
        EXPECT_FALSE(browser->state().canBrowseBelowServerPath);
        browser->showParent();
        ASSERT_TRUE(VLTest::waitUntil([browser] {
            const auto &folder = browser->state().currentFolder();
            // "images/2024" does not end with "images", so this cannot be met before the browser
            // has really moved to the parent.
            return !browser->transferInProgress() && folder && folder->path().endsWith(u"images"_qs);
        }, std::chrono::seconds(20)));
        if (choose)
            browser->choose();
        else
            browser->cancel();
        ASSERT_TRUE(VLTest::waitUntil([browser] { return !browser->isVisible(); }));
        // Choosing stores the parent folder relative to "/site", while cancelling keeps the path
        // from before, although the browser had moved.
        EXPECT_EQ(m_podcast->feedAttributes()->imagesPath(), choose ? u"images"_qs : u"images/2024"_qs);
    }
}
