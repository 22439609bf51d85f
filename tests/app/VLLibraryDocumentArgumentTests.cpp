/*
 * Checks which paths count as a library document and when a list of paths yields one. Both tests
 * build real files and folders in a temporary folder, because the answer depends on what lies on
 * the disk as well as on the suffix: a .vllib has to be a folder, a .vllibrary a plain file.
 */
#include "app/VLLibraryDocumentArgument.h"

#include "VLTestSupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

void touch(const QString &path)
{
    // Opening for writing is enough to create the empty file. A failed assertion leaves only this
    // helper; the calling test goes on.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

} // namespace

TEST(VLLibraryDocumentArgument, TakesOnlyExistingPackagesAndLibraryFiles)
{
    const QString folder = VLTest::makeTemporaryFolder();
    QDir(folder).mkpath(QStringLiteral("Mine.vllib"));
    QDir(folder).mkpath(QStringLiteral("Folder.vllibrary"));
    touch(folder + QStringLiteral("/Mine.vllibrary"));
    touch(folder + QStringLiteral("/File.vllib"));
    touch(folder + QStringLiteral("/feed.xml"));

    const struct
    {
        const char *name;
        bool expected;
    } cases[] = {
        {"Mine.vllib", true}, {"Mine.vllibrary", true}, {"Folder.vllibrary", false},  {"File.vllib", false},
        {"feed.xml", false},  {"Missing.vllib", false}, {"Missing.vllibrary", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(VLLibraryDocumentArgument::isLibraryDocument(folder + '/' + QLatin1String(c.name)),
                  c.expected)
            << c.name;
}

TEST(VLLibraryDocumentArgument, AnswersOnlyASingleDocument)
{
    const QString folder = VLTest::makeTemporaryFolder();
    QDir(folder).mkpath(QStringLiteral("A.vllib"));
    touch(folder + QStringLiteral("/B.vllibrary"));
    touch(folder + QStringLiteral("/notes.txt"));
    const QString a = folder + QStringLiteral("/A.vllib");
    const QString b = folder + QStringLiteral("/B.vllibrary");
    const QString notes = folder + QStringLiteral("/notes.txt");

    EXPECT_EQ(VLLibraryDocumentArgument::libraryDocumentInPaths({notes, a}), a);
    // Two documents give no answer rather than the first one, while an unrelated file beside a
    // single document does no harm.
    EXPECT_TRUE(VLLibraryDocumentArgument::libraryDocumentInPaths({a, b}).isEmpty());
    EXPECT_TRUE(VLLibraryDocumentArgument::libraryDocumentInPaths({notes}).isEmpty());
    EXPECT_TRUE(VLLibraryDocumentArgument::libraryDocumentInPaths({}).isEmpty());
}
