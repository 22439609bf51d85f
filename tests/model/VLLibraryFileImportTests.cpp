/*
 * Checks what happens when feed files, links to them and whole feed documents are added to a
 * library's folder with addURLs(). The fixture installs a new library and keeps the source files
 * in a separate temporary folder, so copies and originals can be told apart. A scripted delegate
 * answers in the user's place when a file fails, and its answer decides whether the rest of the
 * list is tried. Saves run on the manager's operation queue, so tests wait for it before they look
 * at the data file.
 */
#include "VLLibraryTestFixture.h"

#include "model/VLLibraryImportDelegate.h"
#include "platform/VLLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// The title "Atom Show" differs from the file name "Atom.xml" under which it is imported, so
// finding it on the feed shows that the contents were parsed.
const QByteArray AtomFeedFile = R"(<?xml version="1.0" encoding="utf-8"?>
<feed xmlns="http://www.w3.org/2005/Atom"><title>Atom Show</title><id>urn:x</id>
<updated>2024-01-01T00:00:00Z</updated>
<entry><title>First</title><id>urn:x:1</id><updated>2024-01-01T00:00:00Z</updated></entry></feed>
)";

// Answers each failure with the next scripted answer (YES when the script is used up) and keeps the calls.
class VLRecordingImportDelegate : public VLLibraryImportDelegate
{
public:
    // Holds copies of the arguments, because the tests examine them after addURLs() has returned.
    struct Call
    {
        VLError error;
        QString file;
        bool moreComing;
    };

    bool libraryEncounteredError(const VLError &error, const QString &importingFile, bool moreComing) override
    {
        calls.append({error, importingFile, moreComing});
        return answers.isEmpty() ? true : answers.takeFirst();
    }

    // Used up from the front, one for each failure: true goes on with the next file, false stops.
    QList<bool> answers;
    QList<Call> calls;
};

} // namespace

class VLLibraryFileImportTest : public VLLibraryTestFixture
{
protected:
    // The base fixture has to be set up before a library can be installed, and the root folder is
    // taken from that new library.
    void SetUp() override
    {
        VLLibraryTestFixture::SetUp();
        m_library = installNewLibrary(true);
        m_root = m_library->rootFolder();
        m_sources = VLTest::makeTemporaryFolder();
    }

    QUrl sourceFile(const QString &name, const QByteArray &contents)
    {
        writeFile(m_sources + u'/' + name, contents);
        return QUrl::fromLocalFile(m_sources + u'/' + name);
    }

    QList<std::shared_ptr<VLFeed>> add(const QList<QUrl> &urls, bool asLinks, VLLibraryImportDelegate *delegate)
    {
        return m_library->addURLs(urls, asLinks, m_root, delegate);
    }

    std::shared_ptr<VLLibrary> m_library;
    std::shared_ptr<VLFolder> m_root;
    QString m_sources;
};

TEST_F(VLLibraryFileImportTest, CopiesAndLinksTakeUniqueNamesInTheFolder)
{
    const QUrl rss = sourceFile(QStringLiteral("Show.xml"), MinimalChannelFile);
    const QUrl atom = sourceFile(QStringLiteral("Atom.xml"), AtomFeedFile);
    // This file takes the name on disk without being an item of the library. The first copy must
    // therefore become "Show 1.xml", the second "Show 2.xml" and the later link "Show 3.xml",
    // while "Atom.xml" is free and keeps its name.
    writeFile(m_root->absoluteFilename() + QStringLiteral("/Show.xml"), "taken");

    VLRecordingImportDelegate delegate;
    // The same URL appears twice on purpose: it is added twice and not merged into one feed.
    const auto copies = add({rss, rss, atom}, false, &delegate);
    ASSERT_EQ(copies.size(), 3);
    EXPECT_TRUE(delegate.calls.isEmpty());
    EXPECT_EQ(copies[0]->filename(), QStringLiteral("Show 1.xml"));
    EXPECT_EQ(copies[1]->filename(), QStringLiteral("Show 2.xml"));
    EXPECT_EQ(copies[2]->filename(), QStringLiteral("Atom.xml"));
    EXPECT_EQ(copies[2]->title(), QStringLiteral("Atom Show"));
    for (const auto &feed : copies) {
        EXPECT_FALSE(QFileInfo(feed->velmorAbsoluteFilename()).isSymLink());
        EXPECT_EQ(feed->parentFolder(), m_root);
        EXPECT_TRUE(feed->feedAttributes()->lastReloaded().isValid());
    }
    EXPECT_EQ(fileBytes(copies[0]->velmorAbsoluteFilename()), MinimalChannelFile);

    const auto links = add({rss}, true, &delegate);
    ASSERT_EQ(links.size(), 1);
    // For a link, velmorAbsoluteFilename() names the entry in the library's folder, while
    // absoluteFilename() gives the original it points to. For that reason the link itself is
    // inspected through the former.
    const QFileInfo link(links[0]->velmorAbsoluteFilename());
    EXPECT_EQ(link.fileName(), QStringLiteral("Show 3.xml"));
    EXPECT_TRUE(link.isSymLink());
    EXPECT_EQ(link.symLinkTarget(), rss.toLocalFile());
    EXPECT_TRUE(links[0]->isAlias());
    EXPECT_EQ(links[0]->absoluteFilename(), rss.toLocalFile());
    EXPECT_EQ(fileBytes(rss.toLocalFile()), MinimalChannelFile);
    // Three copies and one link make four; the "taken" file is not counted.
    EXPECT_EQ(m_root->countOfItems(), 4);
}

// An import cannot be undone, so the step registered beforehand must be gone afterwards. This and
// the save must hold even for an empty list, which is the first round.
TEST_F(VLLibraryFileImportTest, EndsWithNothingToUndoAndOneSave)
{
    const QUrl rss = sourceFile(QStringLiteral("Show.xml"), MinimalChannelFile);
    for (const QList<QUrl> &urls : {QList<QUrl>{}, QList<QUrl>{rss}}) {
        undoManager().registerUndo([] {});
        ASSERT_TRUE(undoManager().canUndo());
        // A save still waiting in the queue could write the data file again after its removal, and
        // the last check would then pass without the import having saved anything.
        manager().operationQueue().waitUntilAllOperationsAreFinished();
        QFile::remove(dataFilePath());
        EXPECT_EQ(add(urls, false, nullptr).size(), urls.size());
        EXPECT_FALSE(undoManager().canUndo());
        EXPECT_FALSE(m_library->isBeingUpdated());
        manager().operationQueue().waitUntilAllOperationsAreFinished();
        EXPECT_TRUE(QFileInfo::exists(dataFilePath()));
    }
}

TEST_F(VLLibraryFileImportTest, FailuresAreReportedFileByFile)
{
    const QUrl good = sourceFile(QStringLiteral("Good.xml"), MinimalChannelFile);
    const QUrl bad = sourceFile(QStringLiteral("Bad.xml"), "this is no feed");
    const QString directory = m_sources + QStringLiteral("/Folder.xml");
    QDir().mkpath(directory);
    const QString fifo = m_sources + QStringLiteral("/Pipe.xml");
    // Opening a FIFO for reading waits until some process opens it for writing, which none does
    // here. The import must therefore turn it away without waiting, or the test would hang.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QUrl missing = QUrl::fromLocalFile(m_sources + QStringLiteral("/Missing.xml"));

    struct Case
    {
        const char *name;
        QList<QUrl> urls;
        QList<bool> answers;
        qsizetype added;
        QList<bool> moreComing;
        const char *log;
    };
    // In good, bad, good the failure comes second with another file to follow, so moreComing is
    // true. Continue then adds the third file for a total of two, while Cancel leaves it at one.
    const QList<Case> cases = {
        {"second fails, Continue", {good, bad, good}, {true}, 2, {true}, "Error creating feed: "},
        {"second fails, Cancel", {good, bad, good}, {false}, 1, {true}, "Error creating feed: "},
        {"last fails", {good, good, missing}, {}, 2, {false}, "Error getting data for feed: "},
        {"a directory", {QUrl::fromLocalFile(directory)}, {}, 0, {false}, "Error getting data for feed: "},
        {"a FIFO", {QUrl::fromLocalFile(fifo)}, {}, 0, {false}, "Error getting data for feed: "},
        {"the same failing file twice", {bad, good, bad}, {true, true}, 1, {true, true}, "Error creating feed: "},
    };
    for (const Case &testCase : cases) {
        SCOPED_TRACE(testCase.name);
        VLRecordingImportDelegate delegate;
        delegate.answers = testCase.answers;
        VLLogCapture log;
        // The cases share one library and its folder fills up from case to case, so the count is
        // compared with the one before the import.
        const qsizetype before = m_root->countOfItems();
        EXPECT_EQ(add(testCase.urls, false, &delegate).size(), testCase.added);
        EXPECT_EQ(m_root->countOfItems(), before + testCase.added);
        QList<bool> moreComing;
        for (const auto &call : delegate.calls) {
            moreComing.append(call.moreComing);
            EXPECT_FALSE(call.error.isNull());
        }
        EXPECT_EQ(moreComing, testCase.moreComing);
        EXPECT_FALSE(log.lines().filter(QLatin1String(testCase.log)).isEmpty());
    }
}

// With nobody to ask, a failure counts as Cancel: the first file stays, and the good third one is
// not tried. Going on would have given two.
TEST_F(VLLibraryFileImportTest, WithoutDelegateTheFirstFailureStops)
{
    const QUrl good = sourceFile(QStringLiteral("Good.xml"), MinimalChannelFile);
    const QUrl bad = sourceFile(QStringLiteral("Bad.xml"), "no feed");
    EXPECT_EQ(add({good, bad, good}, false, nullptr).size(), 1);
}

TEST_F(VLLibraryFileImportTest, FeedDocumentsAreImportedWholeUnlessInsideThePackage)
{
    const auto feed = placedFeed(*m_root, QStringLiteral("Show.xml"), MinimalChannelFile);
    const QString document = m_sources + QStringLiteral("/Show.vlfeed");
    VLError error;
    ASSERT_TRUE(feed->writeSelfContainedFeedToURL(QUrl::fromLocalFile(document), &error));

    VLRecordingImportDelegate delegate;
    // Even when links are asked for, a feed document must give a feed of its own and not an alias
    // to the document.
    for (const bool asLinks : {false, true}) {
        const auto added = add({QUrl::fromLocalFile(document)}, asLinks, &delegate);
        ASSERT_EQ(added.size(), 1);
        EXPECT_FALSE(added[0]->isAlias());
    }

    // A feed's own library folder, and a package whose name only begins like the library's.
    manager().operationQueue().waitUntilAllOperationsAreFinished();
    VLLogCapture log;
    // A file already in the library is passed over, which is no failure: the delegate is not
    // asked, and the log alone mentions it.
    EXPECT_TRUE(add({feed->libraryFileURL()}, false, &delegate).isEmpty());
    EXPECT_TRUE(delegate.calls.isEmpty());
    EXPECT_FALSE(log.lines().filter(QStringLiteral("Skipping file already in library: ")).isEmpty());

    // For a package "A.vllib" this makes "A.vllib 2/Show.vlfeed", which begins with the package's
    // path as text but does not lie inside it. A plain comparison of prefixes would skip it
    // wrongly.
    const QString lookalike = packagePath() + QStringLiteral(" 2/Show.vlfeed");
    QDir().mkpath(QFileInfo(lookalike).path());
    ASSERT_TRUE(QDir().rename(document, lookalike));
    EXPECT_EQ(add({QUrl::fromLocalFile(lookalike)}, false, &delegate).size(), 1);
}
