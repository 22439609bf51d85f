/*
 * Checks how a user's choice between a file and its conflict copies is listed, applied and
 * cancelled. The fixture writes three real files with set modification times, and each test builds
 * a resolution over them, switches rows on or off by index and then keeps or cancels. The results
 * are read back from the disk: what is left beside the current file, what was moved to the
 * resolved folder and what was logged. Rows follow the time order, so row 0 is the newer copy, row
 * 1 the current file and row 2 the older copy.
 */
#include "VLTestSupport.h"

#include "model/VLConflictResolution.h"
#include "platform/VLLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

// A feed file and two conflict copies of it, the newest copy first in time, the current file in between.
class VLConflictResolutionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const QDir folder(VLTest::makeTemporaryFolder());
        // Only the path is put together here. The folder itself must not exist yet, because the
        // cancel test takes its absence as proof that nothing was moved.
        m_resolvedFolder = VLTest::makeTemporaryFolder() + QStringLiteral("/Resolved Conflicts");
        const QDateTime now = QDateTime::currentDateTimeUtc();
        m_current = folder.filePath(QStringLiteral("show.xml"));
        m_newer = folder.filePath(QStringLiteral("show.sync-conflict-20261218-101112-NEWER77.xml"));
        m_older = folder.filePath(QStringLiteral("show (conflicted copy 2026-12-17).xml"));
        write(m_older, "older", now.addSecs(-7200));
        write(m_current, "current", now.addSecs(-3600));
        write(m_newer, "newer", now);
    }

    static void write(const QString &path, const QByteArray &content, const QDateTime &modified)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        // Flushing must come first: bytes still in the buffer would be written on closing and set
        // the modification time back to now.
        file.flush();
        file.setFileTime(modified, QFileDevice::FileModificationTime);
    }

    static QByteArray contentOf(const QString &path)
    {
        QFile file(path);
        // The marker text tells a file that cannot be opened from one that is empty.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
    }

    VLConflictResolution resolution() const { return {QUrl::fromLocalFile(m_current), m_resolvedFolder}; }

    QString m_resolvedFolder;
    QString m_current;
    QString m_newer;
    QString m_older;
};

} // namespace

TEST_F(VLConflictResolutionTest, RowsAreNewestFirstAndKeepIsEnabledWhileABoxIsOn)
{
    VLConflictResolution choice = resolution();
    QStringList rows;
    for (const VLFileVersion &version : choice.versions())
        rows.append(QFileInfo(version.url.toLocalFile()).fileName() + (version.isCurrent ? QStringLiteral(" *") : QString()));
    EXPECT_EQ(rows.join(u'|').toStdString(),
              (QStringList{QFileInfo(m_newer).fileName(), QStringLiteral("show.xml *"), QFileInfo(m_older).fileName()})
                  .join(u'|')
                  .toStdString());
    // The label is the part of the name that tells the copy apart: the last piece of the
    // sync-conflict suffix here, the text in brackets for the older copy.
    EXPECT_EQ(choice.versions().at(0).label, QStringLiteral("NEWER77"));
    EXPECT_EQ(choice.versions().at(2).label, QStringLiteral("conflicted copy 2026-12-17"));

    // No row is on at first. Row 2 goes on, then row 0 on, row 2 off and row 0 off, so the answer
    // has to depend on all rows and not on the last change alone.
    EXPECT_FALSE(choice.isKeepEnabled());
    choice.setKept(2, true);
    EXPECT_TRUE(choice.isKeepEnabled());
    choice.setKept(0, true);
    choice.setKept(2, false);
    EXPECT_TRUE(choice.isKeepEnabled());
    choice.setKept(0, false);
    EXPECT_FALSE(choice.isKeepEnabled());
}

TEST_F(VLConflictResolutionTest, KeepDeletesWhatIsNotKeptMovesKeptCopiesOutAndNeverTouchesTheCurrentFile)
{
    const struct
    {
        const char *name;
        QList<bool> kept; // by row: the newer copy, the current file, the older copy
        QStringList left; // what stays beside the current file
        QStringList resolved;
    } cases[] = {
        {"only the current file", {false, true, false}, {}, {}},
        {"only a copy", {true, false, false}, {}, {QStringLiteral("show.sync-conflict-20261218-101112-NEWER77.xml")}},
        {"everything",
         {true, true, true},
         {},
         {QStringLiteral("show (conflicted copy 2026-12-17).xml"),
          QStringLiteral("show.sync-conflict-20261218-101112-NEWER77.xml")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The framework has run this once already. Running it again writes the three files anew
        // for each case, since the case before has deleted or moved the copies.
        SetUp();
        VLConflictResolution choice = resolution();
        for (qsizetype row = 0; row < c.kept.size(); ++row)
            choice.setKept(row, c.kept.at(row));
        EXPECT_EQ(choice.keepAndContinue(), VLConflictResolution::Kept);
        // This holds for the case "only a copy" too, where the current file's own row is off.
        EXPECT_EQ(contentOf(m_current), "current");
        EXPECT_FALSE(QFileInfo::exists(m_newer));
        EXPECT_FALSE(QFileInfo::exists(m_older));
        // A folder that does not exist gives an empty list, which is what the first case expects.
        // After sorting, "show (" comes before "show.sync" because a space sorts before a dot.
        QStringList resolved = QDir(m_resolvedFolder).entryList(QDir::Files);
        resolved.sort();
        EXPECT_EQ(resolved.join(u'|').toStdString(), c.resolved.join(u'|').toStdString());
        EXPECT_FALSE(VLFileVersionConflicts::hasUnresolvedConflictVersions(QUrl::fromLocalFile(m_current)));
    }
    // A kept copy's content is the copy's.
    EXPECT_EQ(contentOf(m_resolvedFolder + QStringLiteral("/show.sync-conflict-20261218-101112-NEWER77.xml")), "newer");
}

TEST_F(VLConflictResolutionTest, ACopyThatVanishedIsLoggedAndKeepStillAnswersOneWhileCancelTouchesNothing)
{
    VLConflictResolution cancelled = resolution();
    // Keeping only row 1 would delete both copies, so their presence after cancel shows that the
    // choice was dropped.
    cancelled.setKept(1, true);
    EXPECT_EQ(cancelled.cancel(), VLConflictResolution::Cancelled);
    EXPECT_TRUE(QFileInfo::exists(m_newer));
    EXPECT_TRUE(QFileInfo::exists(m_older));
    EXPECT_FALSE(QFileInfo::exists(m_resolvedFolder));

    VLConflictResolution choice = resolution();
    choice.setKept(1, true);
    // The file goes after the choice was built, so the choice still lists it and its removal
    // fails. That costs one log line, while the newer copy is still deleted and the answer stays
    // Kept.
    ASSERT_TRUE(QFile::remove(m_older));
    VLLogCapture log;
    EXPECT_EQ(choice.keepAndContinue(), VLConflictResolution::Kept);
    EXPECT_EQ(log.lines().filter(QStringLiteral("Cannot remove conflict version: ")).size(), 1)
        << log.lines().join(u'\n').toStdString();
    EXPECT_FALSE(QFileInfo::exists(m_newer));
    EXPECT_EQ(contentOf(m_current), "current");
}
