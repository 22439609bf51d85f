/*
 * Checks how conflict copies that sync tools leave beside a file are found by name, labelled,
 * moved aside and deleted. The first test writes an original and one sibling per case, compares
 * the lookup with the expected label, then tries the checks that need only a name. The second
 * takes two copies through look up, resolve and remove, then repeats calls on what is gone, so its
 * later expectations depend on the earlier calls having changed the folder.
 */
#include "VLTestSupport.h"

#include "platform/VLFileVersionConflicts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

// Returns void because a fatal gtest assertion returns from the function it stands in. It ends
// this helper alone: the calling test goes on unless it checks for the failure.
void writeConflictTestFile(const QString &path, const QByteArray &content, const QDateTime &modified = {})
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(content);
    // Empties the write buffer before the time is set. Data still buffered would be written on
    // close and give the file a new modification time.
    file.flush();
    if (modified.isValid())
        file.setFileTime(modified, QFileDevice::FileModificationTime);
}

// Gives each version as name|label, so that a failed look-alike case shows which file was taken
// for a copy and what label was read from it.
QStringList conflictNames(const QList<VLFileVersion> &versions)
{
    QStringList names;
    for (const VLFileVersion &version : versions)
        names.append(QFileInfo(version.url.toLocalFile()).fileName() + u'|' + version.label);
    return names;
}

} // namespace

TEST(VLFileVersionConflicts, FindsTheCopiesEachToolNamesAndNothingThatOnlyLooksAlike)
{
    // The mark must stand between the original's stem and its extension, or at the end when there
    // is no extension. The expected label is the trailing id in the sync-conflict form and the
    // whole bracketed text in the other.
    struct Case
    {
        const char *original;
        const char *sibling;
        const char *label; // null: not a conflict copy of the original
    } cases[] = {
        {"feed.xml", "feed.sync-conflict-20261218-101112-ABCDEF7.xml", "ABCDEF7"},
        {"README", "README.sync-conflict-20261218-101112-XYZ1234", "XYZ1234"},
        {"feed.xml", "feed (conflicted copy 2026-12-18 101112).xml", "conflicted copy 2026-12-18 101112"},
        {"feed.xml", "feed (Ann's conflicted copy 2026-12-18).xml", "Ann's conflicted copy 2026-12-18"},
        {"README", "README (conflicted copy 2026-12-18 101112)", "conflicted copy 2026-12-18 101112"},
        {"Library.vllibdata", "Library.sync-conflict-20261218-101112-ABCDEF7.vllibdata", "ABCDEF7"},
        // Look-alikes: no date and id, another stem, another extension, an extension the original lacks.
        {"feed.xml", "feed.sync-conflict.xml", nullptr},
        {"feed.xml", "other.sync-conflict-20261218-101112-ABCDEF7.xml", nullptr},
        {"feed.xml", "feed.sync-conflict-20261218-101112-ABCDEF7.rss", nullptr},
        {"feed.xml", "feed (copy 2026-12-18).xml", nullptr},
        {"README", "README.sync-conflict-20261218-101112-ABCDEF7.txt", nullptr},
        {"feed.xml", "feed.xml.sync-conflict-20261218-101112-ABCDEF7", nullptr},
        // A sync tool's temporary file is a dot-file.
        {"feed.xml", ".feed.sync-conflict-20261218-101112-ABCDEF7.xml", nullptr},
        {".hidden", ".hidden.sync-conflict-20261218-101112-ABCDEF7", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.original) + " / " + c.sibling);
        // A folder per case keeps siblings of earlier cases out of the lookup, which would
        // otherwise break the expected count of one.
        const QDir folder(VLTest::makeTemporaryFolder());
        writeConflictTestFile(folder.filePath(QString::fromUtf8(c.original)), "current");
        writeConflictTestFile(folder.filePath(QString::fromUtf8(c.sibling)), "copy");
        const QUrl url = QUrl::fromLocalFile(folder.filePath(QString::fromUtf8(c.original)));
        const QList<VLFileVersion> versions = VLFileVersionConflicts::unresolvedConflictVersionsOfItemAtURL(url);
        if (c.label) {
            // One result means that the original itself is not listed among its conflict versions.
            // The assertion is fatal because first() needs a list that is not empty.
            ASSERT_EQ(versions.size(), 1);
            EXPECT_EQ(versions.first().label.toStdString(), c.label);
            EXPECT_FALSE(versions.first().isCurrent);
            // Asked only for real copies, because this check sees no original:
            // other.sync-conflict-20261218-101112-ABCDEF7.xml is refused for feed.xml merely
            // because its stem differs.
            EXPECT_TRUE(VLFileVersionConflicts::isConflictCopyName(QString::fromUtf8(c.sibling)));
        } else {
            EXPECT_TRUE(versions.isEmpty()) << conflictNames(versions).join(u',').toStdString();
        }
        EXPECT_EQ(VLFileVersionConflicts::hasUnresolvedConflictVersions(url), c.label != nullptr);
    }

    for (const char *name : {"feed.xml", "feed.sync-conflict.xml", "a (copy).xml", "7A6C1E5B-0C1D-4B0B-9F39-1B2E0D1F6A11.vlitem"})
        EXPECT_FALSE(VLFileVersionConflicts::isConflictCopyName(QString::fromUtf8(name))) << name;
    EXPECT_TRUE(VLFileVersionConflicts::isForeignEntryName(QStringLiteral(".DS_Store")));
    // A conflict copy counts as foreign even where the plain name, x.vldraft, does not. The id
    // here has two characters, so seven is not a required length.
    EXPECT_TRUE(VLFileVersionConflicts::isForeignEntryName(QStringLiteral("x.sync-conflict-20261218-101112-AB.vldraft")));
    EXPECT_FALSE(VLFileVersionConflicts::isForeignEntryName(QStringLiteral("x.vldraft")));
}

TEST(VLFileVersionConflicts, ResolvingMovesTheCopyOutAndRemovingDeletesItButNeverTheCurrentFile)
{
    const QDir folder(VLTest::makeTemporaryFolder());
    // Lies outside the searched folder, so a copy moved here no longer counts as an unresolved
    // conflict of the original.
    const QDir resolved(VLTest::makeTemporaryFolder() + QStringLiteral("/Resolved Conflicts"));
    const QString original = folder.filePath(QStringLiteral("feed.xml"));
    writeConflictTestFile(original, "current");
    const QString first = folder.filePath(QStringLiteral("feed.sync-conflict-20261218-101112-AAAAAAA.xml"));
    const QString second = folder.filePath(QStringLiteral("feed (conflicted copy 2026-12-18).xml"));
    writeConflictTestFile(first, "first");
    writeConflictTestFile(second, "second");
    const QList<VLFileVersion> versions =
        VLFileVersionConflicts::unresolvedConflictVersionsOfItemAtURL(QUrl::fromLocalFile(original));
    // The calls below rely on the order of this list: index 0 is the bracketed copy and index 1
    // the sync-conflict one. That is also their order by name, since a space sorts before a dot.
    ASSERT_EQ(versions.size(), 2);

    // A copy of the same name resolved before is not overwritten.
    ASSERT_TRUE(QDir().mkpath(resolved.path()));
    writeConflictTestFile(resolved.filePath(QFileInfo(first).fileName()), "resolved earlier");
    VLError error;
    ASSERT_TRUE(VLFileVersionConflicts::markVersionResolved(versions.at(1), resolved.path(), &error))
        << error.toString().toStdString();
    EXPECT_FALSE(QFileInfo::exists(first));
    // The name is taken, so the moved copy gets " 2" before its extension and stays an .xml file.
    // Reading "first" from it shows that the content came along.
    QFile moved(resolved.filePath(QStringLiteral("feed.sync-conflict-20261218-101112-AAAAAAA 2.xml")));
    ASSERT_TRUE(moved.open(QIODevice::ReadOnly));
    EXPECT_EQ(moved.readAll(), "first");

    ASSERT_TRUE(VLFileVersionConflicts::removeVersion(versions.at(0), &error));
    EXPECT_FALSE(QFileInfo::exists(second));

    // The current version stays whatever is asked of it.
    const VLFileVersion current = VLFileVersionConflicts::currentVersionOfItemAtURL(QUrl::fromLocalFile(original));
    // Both calls report success although they leave the file alone, so a true result does not by
    // itself mean that something was deleted or moved.
    EXPECT_TRUE(VLFileVersionConflicts::removeVersion(current, &error));
    EXPECT_TRUE(VLFileVersionConflicts::markVersionResolved(current, resolved.path(), &error));
    EXPECT_TRUE(QFileInfo::exists(original));
    EXPECT_FALSE(VLFileVersionConflicts::hasUnresolvedConflictVersions(QUrl::fromLocalFile(original)));

    // A copy that vanished meanwhile fails with an error, and so does a second removal.
    EXPECT_FALSE(VLFileVersionConflicts::removeVersion(versions.at(0), &error));
    EXPECT_FALSE(error.isNull());
    // Cleared so that the error left by the failed removal cannot satisfy the check after the next
    // call.
    error = VLError();
    EXPECT_FALSE(VLFileVersionConflicts::markVersionResolved(versions.at(0), resolved.path(), &error));
    EXPECT_FALSE(error.isNull());
}
