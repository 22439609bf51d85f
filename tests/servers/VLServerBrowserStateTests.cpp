/*
 * Drives the server browser's navigation state by hand: listings are built as variant maps and
 * passed straight to the state, and the tests then read back what it derived. From each listing
 * the state makes the current folder and its chain of parents; from each folder change it updates
 * the back and forward history. Both the site folder and the home folder feed into how a path is
 * shown and how far up browsing may go. The last test leaves the state out and checks how a file
 * object works out its path, scheme and size.
 */
#include "servers/VLFTPServer.h"
#include "servers/VLServerBrowserState.h"
#include "servers/VLServerConnection.h"
#include "servers/VLServerFile.h"

#include <gtest/gtest.h>

namespace {

// Only the name and the type are filled in. A test that needs more, such as a link destination or
// a size, inserts those keys into the returned map.
QVariantMap listingEntry(const QString &name, const QString &type = VLRemoteFile::FileTypeDirectory)
{
    return {{VLRemoteFile::FilenameKey, name}, {VLRemoteFile::FileTypeKey, type}};
}

// A browser state on an FTP record whose site folder is /var/www, its connection's home folder /home/u.
class VLServerBrowserStateTest : public ::testing::Test
{
protected:
    // The home folder lies outside the site folder, so a relative answer shows which of the two it
    // was measured from.
    void SetUp() override
    {
        m_server = VLFTPServer::FTPServer();
        m_server->setAddress(QStringLiteral("ftp.example.com"));
        m_server->setPath(QStringLiteral("/var/www"));
        m_state.beginWithServer(m_server);
        m_state.setHasConnection(true);
        m_state.setConnectionHomeDirectory(QStringLiteral("/home/u"));
    }

    // What a listing of the path does: the current folder takes the entries, the chain is made again.
    void list(const QString &path, const VLRemoteFileList &entries = {})
    {
        m_state.didRetrieveFileList(entries, path);
    }

    // Searches only the folder that is current at the time of the call, so take the entries you
    // need before moving elsewhere.
    std::shared_ptr<VLServerFile> entry(const QString &name) const
    {
        return m_state.currentFolder()->fileWithFilename(name);
    }

    // Kept here as well as in the state so that a test can change the record after the browsing
    // has begun.
    std::shared_ptr<VLFTPServer> m_server;
    // GoogleTest builds a new fixture for each test, so flags set on the state in one test don't
    // carry over to the next.
    VLServerBrowserState m_state;
};

TEST_F(VLServerBrowserStateTest, SelectedPathIsRelativeToTheSiteRoot)
{
    list(QStringLiteral("/var/www"), {listingEntry(QStringLiteral("feeds"))});
    EXPECT_EQ(m_state.selectedPath(nullptr), QString()) << "the root itself";
    EXPECT_EQ(m_state.selectedPath(entry(QStringLiteral("feeds"))), QStringLiteral("feeds"));

    list(QStringLiteral("/var/www/feeds/2024"));
    EXPECT_EQ(m_state.selectedPath(nullptr), QStringLiteral("feeds/2024")) << "no selection: the current folder";

    // Below the server path, as the site-folder choice browses: a place above the home folder comes back
    // absolute.
    m_state.canBrowseBelowServerPath = true;
    list(QStringLiteral("/var"));
    EXPECT_EQ(m_state.selectedPath(nullptr), QStringLiteral("/var"));
    // With the flag set, the home folder is the base instead of /var/www: /home/u/site minus
    // /home/u/ leaves "site", while /var above has no such prefix.
    list(QStringLiteral("/home/u/site"));
    EXPECT_EQ(m_state.selectedPath(nullptr), QStringLiteral("site"));
}

TEST_F(VLServerBrowserStateTest, TheRootLimitComparesWholeComponents)
{
    // /var/www2 begins with the same characters as /var/www, so a plain prefix comparison would
    // let it in. The trailing slash in /var/www/ must not turn the root itself away.
    const struct
    {
        const char *path;
        bool inside;
    } cases[] = {{"/var/www", true}, {"/var/www/", true}, {"/var/www/feeds", true}, {"/var/www2", false},
                 {"/var/www2/feeds", false}, {"/var", false}, {"/", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(m_state.isPathWithinSiteRoot(QString::fromLatin1(c.path)), c.inside);
        // Made anew for each path, so that a message left by an earlier refusal can't satisfy the
        // checks below.
        VLError error;
        const auto folder = VLServerFile::folderWithFilename(QString::fromLatin1(c.path), m_server, nullptr);
        // Must agree with the path check above for every row; the error is examined only when the
        // folder is refused.
        EXPECT_EQ(m_state.validateCurrentFolder(folder, &error), c.inside);
        if (!c.inside) {
            EXPECT_EQ(error.domain(), QStringLiteral("Server Browser"));
            EXPECT_EQ(error.code(), 0);
            EXPECT_EQ(error.localizedDescription(),
                      QStringLiteral("You cannot navigate above the web site's root folder."));
        }
    }
    // A folder beside the root is answered as an absolute path, never as "../www2".
    list(QStringLiteral("/var/www2"));
    EXPECT_EQ(m_state.selectedPath(nullptr), QStringLiteral("/var/www2"));

    // A relative server path lies in the home folder.
    m_server->setPath(QStringLiteral("public_html"));
    // The new path was set on the same record without beginning again, so the site root has to
    // follow later changes to the record.
    EXPECT_EQ(m_state.siteRootPath(), QStringLiteral("/home/u/public_html"));
    EXPECT_TRUE(m_state.isPathWithinSiteRoot(QStringLiteral("/home/u/public_html/feeds")));
}

TEST_F(VLServerBrowserStateTest, GoingBackTwiceThenElsewhereDropsTheForwardEntries)
{
    list(QStringLiteral("/var/www"),
         {listingEntry(QStringLiteral("A")), listingEntry(QStringLiteral("B")), listingEntry(QStringLiteral("C")),
          listingEntry(QStringLiteral("D"))});
    // The history is compared by pointer, so these very objects are kept; they are fetched while
    // the root is still current because the lookup works on the current folder.
    const auto root = m_state.currentFolder();
    const auto a = entry(QStringLiteral("A"));
    const auto b = entry(QStringLiteral("B"));
    const auto c = entry(QStringLiteral("C"));
    const auto d = entry(QStringLiteral("D"));
    // Each folder was listed before, so that changing to it needs no listing.
    for (const auto &folder : {a, b, c, d})
        folder->setFiles({});
    for (const auto &folder : {a, b, c})
        EXPECT_FALSE(m_state.setCurrentFolder(folder));

    // After root, A, B and C the current folder is C, so one step back is B.
    EXPECT_EQ(m_state.backFolder(), b);
    m_state.setCurrentFolder(m_state.backFolder());
    EXPECT_EQ(m_state.currentFolder(), b);
    EXPECT_EQ(m_state.forwardFolder(), c);
    m_state.setCurrentFolder(m_state.backFolder());
    EXPECT_EQ(m_state.currentFolder(), a);
    // The second step back already dropped C: B is the only forward entry.
    EXPECT_EQ(m_state.forwardFolder(), b);
    // Newest first: B is the forward entry, A the current folder, root the one behind it. The
    // extra parentheses keep the commas of the braced list from splitting the macro's arguments.
    EXPECT_EQ(m_state.history(), (QList<std::shared_ptr<VLServerFile>>{b, a, root}));

    m_state.setCurrentFolder(d);
    // B, ahead of the current folder, is dropped and D goes in front of A: {B, A, root} becomes
    // {D, A, root}.
    EXPECT_EQ(m_state.history(), (QList<std::shared_ptr<VLServerFile>>{d, a, root}));
    EXPECT_FALSE(m_state.canGoForward());
    EXPECT_TRUE(m_state.canGoBack());
}

TEST_F(VLServerBrowserStateTest, AListingRebuildsTheParentChainAndKeepsThePopUpInStep)
{
    list(QStringLiteral("/var/www/feeds"), {listingEntry(QStringLiteral("2024"))});
    QStringList names;
    for (const auto &folder : m_state.parentFolders())
        names.append(folder->displayName());
    // Deepest first; the first folder of the path shows the record's root name (the host of an FTP record).
    EXPECT_EQ(names, (QStringList{QStringLiteral("feeds"), QStringLiteral("www"), QStringLiteral("var"),
                                  QStringLiteral("ftp.example.com")}));
    // The same object, not merely an equal path, so the pop-up's first row and the current folder
    // can't drift apart.
    EXPECT_EQ(m_state.currentFolder(), m_state.parentFolders().first());
    EXPECT_EQ(m_state.currentFolder()->path(), QStringLiteral("/var/www/feeds"));
    // Only the display name is the host; the path of that folder is still the file system root.
    EXPECT_EQ(m_state.parentFolders().last()->path(), QStringLiteral("/"));
    EXPECT_TRUE(m_state.canShowParent()) << "/var/www is inside the site";

    // Opening a listed entry puts it on top; choosing a folder of the chain drops the ones above it.
    const auto year = entry(QStringLiteral("2024"));
    // True tells the caller that a listing has to be fetched; a folder whose files were already
    // set gives false.
    EXPECT_TRUE(m_state.setCurrentFolder(year)) << "never listed";
    EXPECT_EQ(m_state.parentFolders().first(), year);
    EXPECT_EQ(m_state.parentFolders().size(), 5);
    const auto www = m_state.parentFolders().at(2);
    m_state.setCurrentFolder(www);
    EXPECT_EQ(m_state.parentFolders().first(), www);
    EXPECT_EQ(m_state.parentFolders().size(), 3);
    EXPECT_FALSE(m_state.canShowParent()) << "/var lies above the site";
}

TEST_F(VLServerBrowserStateTest, ListingsLeaveOutHiddenAndImpossibleNames)
{
    list(QStringLiteral("/var/www"),
         {listingEntry(QStringLiteral(".htaccess"), VLRemoteFile::FileTypeRegular), listingEntry(QStringLiteral(".")),
          listingEntry(QStringLiteral("..")), listingEntry(QStringLiteral("a/b"), VLRemoteFile::FileTypeRegular),
          listingEntry(QStringLiteral("nul") + QChar(u'\0'), VLRemoteFile::FileTypeRegular),
          listingEntry(QString(), VLRemoteFile::FileTypeRegular),
          listingEntry(QStringLiteral("index.html"), VLRemoteFile::FileTypeRegular)});
    // An assertion that stops the test, since the next line takes the first element and an empty
    // list has none. Of the seven entries, three start with a dot, one holds a slash, one a NUL
    // character and one is empty, which leaves index.html.
    ASSERT_EQ(m_state.currentFolder()->files().size(), 1);
    EXPECT_EQ(m_state.currentFolder()->files().first()->path(), QStringLiteral("/var/www/index.html"));
}

TEST_F(VLServerBrowserStateTest, ChoosableRowsFollowTheCallersSettings)
{
    const auto folder = VLServerFile::fileWithListingEntry(listingEntry(QStringLiteral("f")), m_server, nullptr);
    const auto file = VLServerFile::fileWithListingEntry(
        listingEntry(QStringLiteral("a.mp3"), VLRemoteFile::FileTypeRegular), m_server, nullptr);
    const auto link = VLServerFile::fileWithListingEntry(
        listingEntry(QStringLiteral("l"), VLRemoteFile::FileTypeSymbolicLink), m_server, nullptr);
    const struct
    {
        bool folders, files;
        bool folder, file, link;
    } cases[] = {{true, false, true, false, true}, {false, true, false, true, true}, {false, false, false, false, false},
                 {true, true, true, false, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "folders " << c.folders << " files " << c.files);
        m_state.canChooseFolders = c.folders;
        m_state.canChooseFiles = c.files;
        EXPECT_EQ(m_state.isChoosable(*folder), c.folder);
        EXPECT_EQ(m_state.isChoosable(*file), c.file);
        // A symbolic link can be chosen as soon as either setting is on, and with both off nothing
        // can.
        EXPECT_EQ(m_state.isChoosable(*link), c.link);
    }
}

TEST(VLServerFileTest, PathsAndSchemes)
{
    const auto server = VLFTPServer::SFTPServer();
    // Without a parent, an empty name stands for the root, and a relative name such as "home" gets
    // a leading slash.
    const auto root = VLServerFile::folderWithFilename(QString(), server, nullptr);
    EXPECT_EQ(root->path(), QStringLiteral("/"));
    EXPECT_EQ(VLServerFile::folderWithFilename(QStringLiteral("home"), server, nullptr)->path(), QStringLiteral("/home"));
    const auto home = VLServerFile::folderWithFilename(QStringLiteral("home"), server, root);
    QVariantMap link = listingEntry(QStringLiteral("site"), VLRemoteFile::FileTypeSymbolicLink);
    link.insert(VLRemoteFile::LinkDestinationKey, QStringLiteral("www"));
    link.insert(VLRemoteFile::FileSizeKey, 12);
    const auto site = VLServerFile::fileWithListingEntry(link, server, home);
    // The relative destination replaces the link's own name under the parent: /home plus www, not
    // /home/site.
    EXPECT_EQ(site->path(), QStringLiteral("/home/www")) << "a link leads to its destination";
    EXPECT_EQ(site->serverScheme(), QStringLiteral("sftp"));
    EXPECT_EQ(site->fileSize(), 12);
    // An entry without a size key reports zero.
    EXPECT_EQ(VLServerFile::fileWithListingEntry(listingEntry(QStringLiteral("d")), server, home)->fileSize(), 0);
}

} // namespace
