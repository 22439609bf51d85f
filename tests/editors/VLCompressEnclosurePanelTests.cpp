/*
 * Checks the packing of a folder into a zip archive at three levels: the name proposed for the
 * archive, the writer alone, and the sheet that asks for a target, asks again before replacing,
 * and reports its end as a code. The tests build throwaway application folders with Python and
 * judge the result on disk, partly through unzip, diff and Python's zipfile. In the sheet tests a
 * presenter answers the save dialog, while alerts and question sheets are inspected or answered by
 * the test. Writing goes on after the call returns, so these tests wait for its end before they
 * look at codes or files.
 */
#include "VLPendingSheets.h"
#include "VLScriptedAlerts.h"
#include "VLTestSupport.h"

#include "controls/VLFileDialogSheet.h"
#include "editors/VLCompressEnclosurePanel.h"
#include "editors/VLEnclosureAttributeRules.h"
#include "platform/VLLog.h"
#include "platform/VLZipArchive.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <atomic>
#include <zip.h>

namespace {

// Builds "<name>.app" in the folder: an executable, a framework whose Versions/Current leads to A, a
// top-level link, a name with blanks, quotes and accents, and the Info.plist the expression makes
// (None: none). The framework's library has the given size, of random bytes.
QString makeExampleApplication(const QString &folder, const QString &plistExpression, int libraryBytes = 200000)
{
    const QString application = folder + QStringLiteral("/Example.app");
    // The plist expression is pasted in as Python source, so a case can give a dictionary, bytes
    // or None. Bytes are written as they stand, which allows a damaged list; other values go
    // through plistlib. The two files get different modes, 755 and 700, so a writer that gave one
    // fixed mode to everything would be noticed. The random library hardly compresses, which lets
    // its size set the amount of work. The last link leads out of the tree and must be stored as a
    // link, not followed.
    VLTest::runPython(QStringLiteral("import os, plistlib, sys\n"
                                     "app = sys.argv[1]\n"
                                     "plist = %1\n"
                                     "os.makedirs(app + '/Contents/MacOS')\n"
                                     "fw = app + '/Contents/Frameworks/Kit.framework'\n"
                                     "os.makedirs(fw + '/Versions/A/Resources')\n"
                                     "if plist is not None:\n"
                                     "    with open(app + '/Contents/Info.plist', 'wb') as f:\n"
                                     "        f.write(plist if isinstance(plist, bytes) else plistlib.dumps(plist, fmt=plistlib.FMT_BINARY))\n"
                                     "with open(app + '/Contents/MacOS/Example', 'w') as f:\n"
                                     "    f.write('#!/bin/sh\\necho example\\n')\n"
                                     "os.chmod(app + '/Contents/MacOS/Example', 0o755)\n"
                                     "with open(fw + '/Versions/A/Kit', 'wb') as f:\n"
                                     "    f.write(os.urandom(int(sys.argv[2])))\n"
                                     "os.chmod(fw + '/Versions/A/Kit', 0o700)\n"
                                     "with open(fw + '/Versions/A/Resources/Read \"me\" – café.txt', 'w') as f:\n"
                                     "    f.write('notes')\n"
                                     "os.symlink('A', fw + '/Versions/Current')\n"
                                     "os.symlink('Versions/Current/Kit', fw + '/Kit')\n"
                                     "os.symlink('Contents/MacOS/Example', app + '/Example')\n"
                                     "os.symlink('/etc/hostname', app + '/Contents/Outside')\n")
                          .arg(plistExpression),
                      {application, QString::number(libraryBytes)});
    return application;
}

// The short version string comes first, then the bundle version, then the bare name without
// ".app".
TEST(VLCompressEnclosureNames, ApplicationsAreNamedAfterTheirReleaseVersionOtherFoldersAfterThemselves)
{
    // An empty short version counts as missing, so '' with '210' gives Example_210.zip. The number
    // 2.1 is not text and is ignored as well. The list cut to 20 bytes cannot be read, and a list
    // whose root is an array has no keys, so both end at the bare name, just like an application
    // with no list.
    const struct
    {
        const char *plist;
        const char *archive;
    } cases[] = {
        {"{'CFBundleShortVersionString': '2.1', 'CFBundleVersion': '210'}", "Example_2.1.zip"},
        {"{'CFBundleVersion': '210'}", "Example_210.zip"},
        {"{'CFBundleShortVersionString': '', 'CFBundleVersion': '210'}", "Example_210.zip"},
        {"{'CFBundleShortVersionString': 2.1}", "Example.zip"},
        {"plistlib.dumps({'CFBundleVersion': '210'}, fmt=plistlib.FMT_BINARY)[:20]", "Example.zip"},
        {"plistlib.dumps(['210'])", "Example.zip"},
        {"None", "Example.zip"},
    };
    for (const auto &c : cases) {
        // Every case gets a folder of its own, because os.makedirs in the script fails when the
        // tree is already there.
        const QString application = makeExampleApplication(VLTest::makeTemporaryFolder(), QLatin1String(c.plist));
        EXPECT_EQ(VLEnclosureAttributeRules::defaultArchiveName(application), QLatin1String(c.archive)) << c.plist;
    }
    const QString docs = VLTest::makeTemporaryFolder() + QStringLiteral("/Docs");
    ASSERT_TRUE(QDir().mkpath(docs));
    EXPECT_EQ(VLEnclosureAttributeRules::defaultArchiveName(docs), QStringLiteral("Docs.zip"));
    // A plain folder still gets a display name from its path; only isApplication tells it apart.
    const VLEnclosureAttributeRules::ApplicationInfo info = VLEnclosureAttributeRules::applicationInfo(docs);
    EXPECT_FALSE(info.isApplication);
    EXPECT_EQ(info.displayName, QStringLiteral("Docs"));
}

TEST(VLZipArchive, ACancelAtTheFirstProgressKeepsTheOlderArchiveAndLeavesNothingElse)
{
    const QString folder = VLTest::makeTemporaryFolder();
    const QString application = makeExampleApplication(folder, QStringLiteral("{'CFBundleVersion': '1'}"));
    const QString target = folder + QStringLiteral("/Example.zip");
    QFile older(target);
    ASSERT_TRUE(older.open(QIODevice::WriteOnly));
    older.write("older archive");
    older.close();
    std::atomic<bool> cancelled = false;
    int progressCalls = 0;
    VLError error;
    // The first callback hears the progress and raises the flag, the second is asked whether to
    // stop. The cancel therefore comes when the writer has already begun its work, not before the
    // call.
    EXPECT_FALSE(VLZipArchive::writeFolder(
        application, target, &error,
        [&](double) {
            ++progressCalls;
            cancelled = true;
        },
        [&] { return cancelled.load(); }));
    // Without a progress call the flag would stay false and the cancel path would not be reached
    // at all.
    EXPECT_GE(progressCalls, 1);
    EXPECT_EQ(error.code(), VLZipArchive::CancelledError);
    ASSERT_TRUE(older.open(QIODevice::ReadOnly));
    EXPECT_EQ(older.readAll(), QByteArray("older archive"));
    // QDir::Files leaves out folders, so Example.app does not appear. A half-written archive under
    // another visible name beside the target would make this list longer.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{"Example.zip"});

    // A folder that is gone: libzip's reason and code, nothing written.
    EXPECT_FALSE(VLZipArchive::writeFolder(application, folder + QStringLiteral("/gone/Example.zip"), &error));
    // The same error object is used again, so it must now carry the new failure in place of the
    // earlier cancel.
    EXPECT_EQ(error.domain(), VLZipArchive::ErrorDomain);
    EXPECT_EQ(error.code(), ZIP_ER_OPEN);
}

TEST(VLZipArchive, SocketsAreLeftOutWithALogLine)
{
    const QString folder = VLTest::makeTemporaryFolder();
    const QString application = makeExampleApplication(folder, QStringLiteral("{'CFBundleVersion': '1'}"));
    const QString socketPath = application + QStringLiteral("/Contents/control");
    // Binding creates the socket's entry in the file system, and it stays there after Python has
    // ended because nothing unlinks it. The path has to fit into a Unix socket address, which
    // holds only about a hundred bytes.
    VLTest::runPython(QStringLiteral("import socket, sys\n"
                                     "s = socket.socket(socket.AF_UNIX)\n"
                                     "s.bind(sys.argv[1])\n"),
                      {socketPath});
    ASSERT_TRUE(QFileInfo(socketPath).exists());
    const QString target = folder + QStringLiteral("/Example.zip");
    VLLogCapture log;
    VLError error;
    // An entry that cannot be archived is no failure: the call still succeeds, and the log line is
    // the only sign of it.
    ASSERT_TRUE(VLZipArchive::writeFolder(application, target, &error)) << error.toString().toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("Not archived (no file, folder or link): ") + socketPath));
    // Python prints the sorted names as one text, so the checks below search for substrings. The
    // second one also proves that entries begin with the application's own folder name.
    const QByteArray names = VLTest::runPython(QStringLiteral("import sys, zipfile\n"
                                                              "print(sorted(zipfile.ZipFile(sys.argv[1]).namelist()))\n"),
                                               {target});
    EXPECT_FALSE(names.contains("control")) << names.toStdString();
    EXPECT_TRUE(names.contains("Example.app/Contents/MacOS/Example")) << names.toStdString();
}

// The sheet with its save dialog answered by the test.
class VLCompressEnclosurePanelTests : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_folder = VLTest::makeTemporaryFolder();
        // setPresenter hands back the presenter it replaces, which is kept for TearDown. The new
        // one notes what the dialog proposes before it changes the selection, so the lists hold
        // the sheet's proposals and not the test's choice.
        m_previousDialogs = VLFileDialogSheet::setPresenter([this](QFileDialog *dialog, VLFileDialogSheet::Completion done) {
            dialogTitles.append(dialog->windowTitle());
            proposedNames.append(QFileInfo(dialog->selectedFiles().value(0)).fileName());
            proposedFolders.append(dialog->directory().absolutePath());
            // An empty choice plays the user's Cancel.
            if (chosenArchive.isEmpty()) {
                done(false);
                return;
            }
            // The selection must be in the dialog before done(true) reports that the user accepted
            // it.
            dialog->selectFile(chosenArchive);
            done(true);
        });
    }

    // The presenter captures this fixture, so leaving it installed would give later dialogs a
    // dangling pointer.
    void TearDown() override { VLFileDialogSheet::setPresenter(m_previousDialogs); }

    // Runs the sheet and answers its end codes.
    void compress(VLCompressEnclosurePanel &panel, const QString &application)
    {
        // Codes are appended, not overwritten, so a handler that is called twice or not at all
        // shows up in the list.
        panel.showSheetToCompressApplicationAtPath(application, nullptr, [this](int code) { endCodes.append(code); });
    }

    bool waitForEnd(const VLCompressEnclosurePanel &panel) const
    {
        // Both states must have ended, or a test could read the codes or the archive too early.
        // The limit is 60 seconds.
        return VLTest::waitUntil([&panel] { return !panel.isRunning() && !panel.isWriting(); }, std::chrono::seconds(60));
    }

    QString m_folder;
    // Read anew at each dialog, so a test can change the answer between two runs of the same
    // panel.
    QString chosenArchive;
    QStringList dialogTitles;
    QStringList proposedNames;
    QStringList proposedFolders;
    // 1 stands for a finished archive, 0 for a cancel or a failure.
    QList<int> endCodes;
    VLScriptedAlerts alerts{0};
    VLPendingSheets sheets;
    VLFileDialogSheet::Presenter m_previousDialogs;
};

TEST_F(VLCompressEnclosurePanelTests, TheArchiveUnzipsToTheSameTreeWithModesAndLinks)
{
    const QString application =
        makeExampleApplication(m_folder, QStringLiteral("{'CFBundleShortVersionString': '2.1', 'CFBundleVersion': '210'}"));
    VLCompressEnclosurePanel panel;

    // A cancelled save dialog ends nothing: no handler.
    compress(panel, application);
    EXPECT_TRUE(endCodes.isEmpty());
    EXPECT_FALSE(panel.isRunning());
    EXPECT_EQ(dialogTitles, QStringList{"Choose where to save the compressed file."});
    EXPECT_EQ(proposedNames, QStringList{"Example_2.1.zip"});
    // The proposed folder is the one that contains the application. The expected side is the
    // canonical path, with symbolic links in the temporary folder's path resolved.
    EXPECT_EQ(proposedFolders, QStringList{QFileInfo(m_folder).canonicalFilePath()});

    chosenArchive = m_folder + QStringLiteral("/Example_2.1.zip");
    compress(panel, application);
    // The message is already set when the call returns, and it names the application without its
    // suffix.
    EXPECT_EQ(panel.statusMessage(), QStringLiteral("Compressing \"Example\"..."));
    ASSERT_TRUE(waitForEnd(panel));
    // Exactly one code for both runs together: the cancelled dialog above added none.
    ASSERT_EQ(endCodes, QList<int>{1});
    EXPECT_EQ(panel.zipFilename(), chosenArchive);
    EXPECT_EQ(panel.originalPath(), application);

    const QString unpacked = m_folder + QStringLiteral("/unpacked");
    ASSERT_TRUE(QDir().mkpath(unpacked));
    ASSERT_EQ(QProcess::execute(QStringLiteral("unzip"), {QStringLiteral("-q"), chosenArchive, QStringLiteral("-d"), unpacked}), 0);
    QProcess diff;
    // With --no-dereference diff compares links as links; otherwise it would compare the contents
    // of their targets. It does not compare modes, which is why the Python listing follows.
    diff.start(QStringLiteral("diff"), {QStringLiteral("-r"), QStringLiteral("--no-dereference"), application,
                                        unpacked + QStringLiteral("/Example.app")});
    ASSERT_TRUE(diff.waitForFinished(60000));
    EXPECT_EQ(diff.exitCode(), 0) << diff.readAllStandardOutput().toStdString();
    // Modes and link targets too, and Python reads the archive.
    const QString listing = QStringLiteral(
        "import os, stat, sys, zipfile\n"
        "def tree(root):\n"
        "    out = []\n"
        "    for folder, dirs, files in os.walk(root):\n"
        "        for name in sorted(dirs + files):\n"
        "            path = os.path.join(folder, name)\n"
        "            mode = os.lstat(path).st_mode\n"
        "            link = os.readlink(path) if stat.S_ISLNK(mode) else ''\n"
        "            out.append((os.path.relpath(path, root), oct(mode), link))\n"
        "    return sorted(out)\n"
        "assert zipfile.ZipFile(sys.argv[3]).testzip() is None\n"
        "print(tree(sys.argv[1]) == tree(sys.argv[2]))\n");
    // Paths are taken relative to each root so that the two trees can be equal. lstat and readlink
    // look at the links themselves, and os.walk lists links to folders without entering them.
    // testzip returns None when every entry's checksum is right; if it does not, the assertion
    // stops the script before it prints True.
    EXPECT_EQ(VLTest::runPython(listing, {application, unpacked + QStringLiteral("/Example.app"), chosenArchive}).trimmed(),
              QByteArray("True"));
}

TEST_F(VLCompressEnclosurePanelTests, ReplacingAsksFirstAndACancelKeepsTheOlderArchive)
{
    // Large enough that the writing is still under way when the test cancels it.
    const QString application =
        makeExampleApplication(m_folder, QStringLiteral("{'CFBundleVersion': '210'}"), 40 * 1024 * 1024);
    // The name differs from the proposed Example_210.zip, so the question below must use the
    // chosen name.
    chosenArchive = m_folder + QStringLiteral("/Release.zip");
    QFile older(chosenArchive);
    ASSERT_TRUE(older.open(QIODevice::WriteOnly));
    older.write("older archive");
    older.close();
    VLCompressEnclosurePanel panel;

    compress(panel, application);
    ASSERT_EQ(sheets.pending.size(), 1);
    EXPECT_EQ(sheets.pending.first().alert.messageText,
              QStringLiteral("A file with the name \"Release.zip\" already exists in the same location as the enclosure."));
    EXPECT_EQ(sheets.pending.first().alert.informativeText, QStringLiteral("You can choose to replace this file or cancel."));
    // Button 1 is Cancel. Unlike a cancelled save dialog, a refused replacement does call the
    // handler, with 0.
    sheets.answer(1);
    EXPECT_EQ(endCodes, QList<int>{0});
    EXPECT_FALSE(panel.isWriting());

    // Replace, then Cancel while writing: 0 once, the older archive intact and no file left beside it.
    compress(panel, application);
    // Button 0 agrees to the replacement and starts the writing, which the next line cancels.
    sheets.answer(0);
    panel.cancel();
    ASSERT_TRUE(waitForEnd(panel));
    // One 0 from each of the two runs; a third entry would mean that the cancelled writing had
    // reported its end twice.
    EXPECT_EQ(endCodes, (QList<int>{0, 0}));
    ASSERT_TRUE(older.open(QIODevice::ReadOnly));
    EXPECT_EQ(older.readAll(), QByteArray("older archive"));
    older.close();
    EXPECT_EQ(QDir(m_folder).entryList(QDir::Files), QStringList{"Release.zip"});
}

TEST_F(VLCompressEnclosurePanelTests, AFailureSaysWhatZipReturnedAndEndsWithZero)
{
    const QString application = makeExampleApplication(m_folder, QStringLiteral("{'CFBundleVersion': '210'}"));
    const QString target = m_folder + QStringLiteral("/out");
    ASSERT_TRUE(QDir().mkpath(target));
    chosenArchive = target + QStringLiteral("/Example.zip");
    VLCompressEnclosurePanel panel;
    // The folder goes between the choice and the writing.
    VLFileDialogSheet::setPresenter([this, target](QFileDialog *dialog, VLFileDialogSheet::Completion done) {
        dialog->selectFile(chosenArchive);
        // The path is chosen while its folder still exists and is gone once the sheet is told to
        // go on, so the failure comes from opening the archive and not from the dialog.
        QDir(target).removeRecursively();
        done(true);
    });
    compress(panel, application);
    ASSERT_TRUE(waitForEnd(panel));
    EXPECT_EQ(endCodes, QList<int>{0});
    ASSERT_EQ(alerts.alerts.size(), 1);
    EXPECT_EQ(alerts.alerts.first().messageText, QStringLiteral("An error occurred compressing the file."));
    // The number is libzip's own code, the same one that the writer's test finds for a missing
    // folder.
    EXPECT_EQ(alerts.alerts.first().informativeText, QStringLiteral("zip returned: %1").arg(ZIP_ER_OPEN));
    EXPECT_EQ(alerts.alerts.first().buttonTitles, QStringList{"Cancel"});
    EXPECT_FALSE(QFileInfo::exists(chosenArchive));

    // What is in the way cannot be replaced (a folder of that name): the removal alert, the folder kept.
    chosenArchive = m_folder + QStringLiteral("/Busy.zip");
    // Creating the subfolder makes Busy.zip itself a folder with content, so it exists but cannot
    // be removed like a file.
    ASSERT_TRUE(QDir().mkpath(chosenArchive + QStringLiteral("/inside")));
    VLFileDialogSheet::setPresenter([this](QFileDialog *dialog, VLFileDialogSheet::Completion done) {
        dialog->selectFile(chosenArchive);
        done(true);
    });
    compress(panel, application);
    // The question whether to replace comes for a folder too; the failure shows only after the
    // user has agreed.
    ASSERT_EQ(sheets.pending.size(), 1);
    sheets.answer(0);
    ASSERT_TRUE(waitForEnd(panel));
    EXPECT_EQ(endCodes, (QList<int>{0, 0}));
    // The list of alerts grows over both runs, so the last entry belongs to this one.
    ASSERT_EQ(alerts.alerts.size(), 2);
    EXPECT_EQ(alerts.alerts.last().messageText, QStringLiteral("The file \"Busy.zip\" could not be removed."));
    EXPECT_FALSE(alerts.alerts.last().informativeText.isEmpty());
    EXPECT_TRUE(QFileInfo(chosenArchive + QStringLiteral("/inside")).isDir());
    // Example.app, Busy.zip and anything inside them are not listed here, so an empty list means
    // that no visible file was left behind in the folder.
    EXPECT_EQ(QDir(m_folder).entryList(QDir::Files), QStringList());
}

} // namespace
