/*
 * Unlinks feeds whose library entry is a symbolic link and checks what is left on disk, in the
 * feed and in the alerts. The setup makes one such entry; a test then notes its path, starts
 * capturing alerts, runs the unlinker and compares the entry with the outside file. After a
 * refusal or failure neither place may have been changed by the unlinker.
 */
#include "VLLibraryTestFixture.h"

#include "VLScriptedAlerts.h"
#include "model/VLFeedUnlinker.h"
#include "platform/VLLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

// A loaded feed whose entry in the library is a symbolic link to a file outside the library.
class VLFeedUnlinkerTest : public VLLibraryTestFixture
{
protected:
    // The order matters: linkedFeed needs the installed library's root folder for the entry and an
    // outside file for the entry to lead to.
    void SetUp() override
    {
        VLLibraryTestFixture::SetUp();
        installNewLibrary(true);
        m_outsidePath = VLTest::makeTemporaryFolder() + QStringLiteral("/Outside.xml");
        writeFile(m_outsidePath, MinimalChannelFile);
        m_feed = linkedFeed(QStringLiteral("Linked.xml"));
    }

    // Hides the base function of the same name, so the call inside has to be qualified;
    // unqualified it would find this one-argument version and not compile.
    std::shared_ptr<VLFeed> linkedFeed(const QString &linkName)
    {
        return VLLibraryTestFixture::linkedFeed(*manager().library()->rootFolder(), linkName, m_outsidePath);
    }

    QString linkPath() const { return m_feed->velmorAbsoluteFilename(); }

    QString m_outsidePath;
    std::shared_ptr<VLFeed> m_feed;
};

TEST_F(VLFeedUnlinkerTest, CopyLeavesTheOutsideFileAndNoLink)
{
    const QString link = linkPath();
    VLScriptedAlerts alerts;
    // Passing true asks for a link at the old place, which has no meaning for a copy: the outside
    // file must stay a plain file.
    EXPECT_TRUE(VLFeedUnlinker(m_feed).unlinkFeed(VLFeedUnlinker::CopyFile, true));
    EXPECT_TRUE(alerts.alerts.isEmpty());
    EXPECT_FALSE(QFileInfo(link).isSymLink());
    EXPECT_EQ(fileBytes(link), MinimalChannelFile);
    EXPECT_FALSE(QFileInfo(m_outsidePath).isSymLink());
    EXPECT_EQ(fileBytes(m_outsidePath), MinimalChannelFile);
    EXPECT_FALSE(m_feed->isAlias());
    EXPECT_EQ(m_feed->absoluteFilename(), link);
    // Nothing else beside the entry: no temporary file stays.
    EXPECT_EQ(QDir(QFileInfo(link).path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("Linked.xml")});
}

TEST_F(VLFeedUnlinkerTest, MoveWithAndWithoutALinkAtTheOldPlace)
{
    for (const bool createAlias : {false, true}) {
        SCOPED_TRACE(createAlias);
        // The first round moves the outside file away, so it is written anew. With false first the
        // old place is then empty; the other order would leave a link there.
        writeFile(m_outsidePath, MinimalChannelFile);
        m_feed = linkedFeed(createAlias ? QStringLiteral("With.xml") : QStringLiteral("Without.xml"));
        const QString link = linkPath();
        VLScriptedAlerts alerts;
        EXPECT_TRUE(VLFeedUnlinker(m_feed).unlinkFeed(VLFeedUnlinker::MoveFile, createAlias));
        EXPECT_TRUE(alerts.alerts.isEmpty());
        EXPECT_FALSE(QFileInfo(link).isSymLink());
        EXPECT_EQ(fileBytes(link), MinimalChannelFile);
        const QFileInfo old(m_outsidePath);
        if (createAlias) {
            EXPECT_TRUE(old.isSymLink());
            EXPECT_EQ(old.symLinkTarget(), link);
        } else {
            // QFileInfo::exists follows links and is false for a broken one, so isSymLink is asked
            // as well.
            EXPECT_FALSE(old.exists() || old.isSymLink());
        }
    }
}

// The entry's name has 244 characters, which fits the usual limit of 255 but leaves just 11 for
// whatever a temporary name adds.
TEST_F(VLFeedUnlinkerTest, AFailedCopyKeepsAWorkingLink)
{
    // A name so long that no temporary name beside it can be made.
    m_feed = linkedFeed(QString(240, u'n') + QStringLiteral(".xml"));
    const QString link = linkPath();
    for (const qint64 action : {qint64(VLFeedUnlinker::CopyFile), qint64(VLFeedUnlinker::MoveFile)}) {
        VLScriptedAlerts alerts;
        EXPECT_FALSE(VLFeedUnlinker(m_feed).unlinkFeed(action, true));
        ASSERT_EQ(alerts.alerts.size(), 1);
        EXPECT_EQ(alerts.alerts[0].messageText, QStringLiteral("An error occurred unlinking the feed."));
        EXPECT_FALSE(alerts.alerts[0].informativeText.isEmpty());
        EXPECT_TRUE(QFileInfo(link).isSymLink());
        EXPECT_EQ(fileBytes(link), MinimalChannelFile);
        EXPECT_EQ(fileBytes(m_outsidePath), MinimalChannelFile);
    }
}

TEST_F(VLFeedUnlinkerTest, OnlyAFeedWhoseEntryLinksToItsFileIsUnlinked)
{
    const std::shared_ptr<VLFeed> plain =
        placedFeed(*manager().library()->rootFolder(), QStringLiteral("Plain.xml"), MinimalChannelFile);
    // A link changed to lead elsewhere since the feed loaded, here to a folder.
    const QString link = linkPath();
    // QFile::link does not replace an existing entry, so the old link has to go first. m_feed was
    // loaded through that old link.
    QFile::remove(link);
    QFile::link(VLTest::makeTemporaryFolder(), link);

    for (const auto &feed : {plain, m_feed}) {
        VLScriptedAlerts alerts;
        VLLogCapture log;
        EXPECT_FALSE(VLFeedUnlinker(feed).unlinkFeed(VLFeedUnlinker::MoveFile, true));
        ASSERT_EQ(alerts.alerts.size(), 1);
        EXPECT_EQ(alerts.alerts[0].messageText,
                  QStringLiteral("The feed could not be unlinked because an error occurred."));
        EXPECT_FALSE(log.lines().filter(QStringLiteral("Error removing alias file at ")).isEmpty());
    }
    EXPECT_EQ(fileBytes(plain->velmorAbsoluteFilename()), MinimalChannelFile);
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(fileBytes(m_outsidePath), MinimalChannelFile);
}
