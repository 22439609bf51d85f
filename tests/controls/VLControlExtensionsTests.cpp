/*
 * Tests small helpers around menus, combo boxes, selection models and file type icons. The first
 * three are given widgets or models built in the test and asked for a value. The icon tests work
 * on real files in the application's temporary folder, which both of them use, so each keeps to
 * file types of its own. Those tests also check that a file is not written twice and that a failed
 * write is logged.
 */
#include "controls/VLMenuExtensions.h"
#include "controls/VLPopUpButtonExtensions.h"
#include "controls/VLSelectionModelExtensions.h"
#include "controls/VLWorkspaceExtensions.h"
#include "model/VLFileManager.h"
#include "platform/VLLog.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QItemSelectionModel>
#include <QMenu>
#include <QStandardItemModel>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Tells whether a file was touched between two calls: replacing it normally changes the inode, and
// writing into it changes the time.
struct FileStamp
{
    ino_t inode = 0;
    timespec modified{};
};

FileStamp fileStamp(const QString &path)
{
    struct stat status;
    // Records a failure but carries on, since a function that returns a value cannot use ASSERT.
    EXPECT_EQ(stat(QFile::encodeName(path).constData(), &status), 0) << path.toStdString();
    return {status.st_ino, status.st_mtim};
}

} // namespace

TEST(VLControlExtensionsTests, MenuTermsListEachTitleOnceFromEverySubmenu)
{
    // Covers what must be cleaned up or left out: a single & marks a shortcut and is dropped, &&
    // stands for one real &, separators and empty titles give nothing, and "Save" occurs at two
    // levels but counts once. Titles of submenus are terms too, even of an empty one.
    QMenu menu;
    menu.addAction(QStringLiteral("&Open"));
    menu.addAction(QStringLiteral("Save"));
    menu.addSeparator();
    menu.addAction(QString());
    QMenu *recent = menu.addMenu(QStringLiteral("&Recent"));
    recent->addAction(QStringLiteral("Save"));
    recent->addAction(QStringLiteral("Tom && Jerry"));
    recent->addSeparator();
    recent->addMenu(QStringLiteral("Empty"));
    // A menu that holds itself is read once.
    recent->addMenu(recent);

    QStringList terms = VLMenuExtensions::searchableTerms(menu);
    // Sorted because the order of the terms is not part of what is checked.
    terms.sort();
    EXPECT_EQ(terms, (QStringList{QStringLiteral("Empty"), QStringLiteral("Open"), QStringLiteral("Recent"),
                                  QStringLiteral("Save"), QStringLiteral("Tom & Jerry")}));
    EXPECT_TRUE(VLMenuExtensions::searchableTerms(QMenu()).isEmpty());
}

TEST(VLControlExtensionsTests, PopUpSelectsTheFirstItemOfTheObjectAndKeepsItsChoiceOtherwise)
{
    QComboBox popUp;
    popUp.addItem(QStringLiteral("RSS"), 0);
    popUp.addItem(QStringLiteral("Podcast"), 1);
    popUp.addItem(QStringLiteral("Podcast again"), 1);
    popUp.addItem(QStringLiteral("Appcast"), QStringLiteral("appcast"));
    // Starts on the last item, so a failed search that reset the choice would be noticed.
    popUp.setCurrentIndex(3);

    EXPECT_FALSE(VLPopUpButtonExtensions::selectItemWithRepresentedObject(popUp, 7));
    // An invalid value matches no item, just like a value that is not there.
    EXPECT_FALSE(VLPopUpButtonExtensions::selectItemWithRepresentedObject(popUp, QVariant()));
    EXPECT_EQ(popUp.currentIndex(), 3);
    EXPECT_TRUE(VLPopUpButtonExtensions::selectItemWithRepresentedObject(popUp, 1));
    // Items 1 and 2 both hold the value 1, and the earlier one wins.
    EXPECT_EQ(popUp.currentIndex(), 1);
    EXPECT_TRUE(VLPopUpButtonExtensions::selectItemWithRepresentedObject(popUp, QStringLiteral("appcast")));
    EXPECT_EQ(popUp.currentIndex(), 3);
}

TEST(VLControlExtensionsTests, SelectedObjectIsThatOfTheFirstSelectedRow)
{
    QStandardItemModel model;
    for (const char *name : {"a", "b", "c", "d"}) {
        auto *item = new QStandardItem(QString::fromLatin1(name));
        // The two roles differ in case, "B" against "b", so the result shows which role was read.
        item->setData(QString::fromLatin1(name).toUpper(), Qt::UserRole);
        model.appendRow({item, new QStandardItem(QStringLiteral("second column"))});
    }
    QItemSelectionModel selection(&model);
    EXPECT_FALSE(VLSelectionModelExtensions::selectedObject(selection).isValid());

    selection.select(model.index(3, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // Row 1 is selected after row 3, and only in its second column. The answer is still "B": the
    // upper row counts, not the one selected first, and the value comes from the first column.
    selection.select(model.index(1, 1), QItemSelectionModel::Select);
    EXPECT_EQ(VLSelectionModelExtensions::selectedObject(selection), QVariant(QStringLiteral("B")));
    EXPECT_EQ(VLSelectionModelExtensions::selectedObject(selection, Qt::DisplayRole), QVariant(QStringLiteral("b")));
    selection.clearSelection();
    EXPECT_FALSE(VLSelectionModelExtensions::selectedObject(selection).isValid());
}

TEST(VLControlExtensionsTests, FileTypeIconsAreWrittenOnceInsideThePrivateFolder)
{
    const QString folder = VLFileManager::temporaryDirectoryForApplication();
    ASSERT_FALSE(folder.isEmpty());

    const QString path = VLWorkspaceExtensions::pathToIconForFileType(QStringLiteral("mp3"));
    EXPECT_EQ(path, folder + QStringLiteral("/mp3.png"));
    QImageReader reader(path);
    EXPECT_EQ(reader.format(), "png");
    EXPECT_FALSE(reader.read().isNull());
    const FileStamp first = fileStamp(path);
    // The second call finds the icon already there; the stamps below show that it neither replaced
    // nor rewrote the file.
    EXPECT_EQ(VLWorkspaceExtensions::pathToIconForFileType(QStringLiteral("mp3")), path);
    const FileStamp second = fileStamp(path);
    EXPECT_EQ(second.inode, first.inode);
    EXPECT_EQ(second.modified.tv_sec, first.modified.tv_sec);
    EXPECT_EQ(second.modified.tv_nsec, first.modified.tv_nsec);

    // Types that are awkward as file names: empty, dots, slashes, 300 characters, a control
    // character, a leading dash or tilde. Each must still get a file.
    QStringList paths;
    for (const QString &type : {QString(), QStringLiteral("."), QStringLiteral(".."), QStringLiteral("a/b"),
                                QStringLiteral("../../x"), QStringLiteral("audio/mpeg"), QString(300, u'x'),
                                QStringLiteral("mp\u0001"), QStringLiteral("-rf"), QStringLiteral("~x")}) {
        const QString iconPath = VLWorkspaceExtensions::pathToIconForFileType(type);
        const QFileInfo info(iconPath);
        EXPECT_TRUE(info.isFile()) << type.toStdString();
        // The file lies directly in the folder, so a slash or .. in the type leads neither deeper
        // nor out of it.
        EXPECT_EQ(info.absolutePath(), folder) << type.toStdString();
        EXPECT_TRUE(info.fileName().endsWith(QStringLiteral(".png")));
        // The type of 300 characters has to be shortened for this to hold.
        EXPECT_LT(info.fileName().size(), 100);
        paths << iconPath;
    }
    paths.removeDuplicates();
    // Ten types went in, so any two sharing a file would leave fewer than ten paths.
    EXPECT_EQ(paths.size(), 10) << "every type has a file of its own";
}

TEST(VLControlExtensionsTests, AnIconThatCannotBeWrittenGivesNoPathAndIsLogged)
{
    const QString folder = VLFileManager::temporaryDirectoryForApplication();
    // Something that is not a file in the way: root may write anywhere, but not over a folder.
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/ogg.png")));
    // Has to exist before the call, whose failure is logged while it runs.
    VLLogCapture log;
    EXPECT_TRUE(VLWorkspaceExtensions::pathToIconForFileType(QStringLiteral("ogg")).isEmpty());
    // Stops the test here if nothing was logged, because the next line reads the first entry.
    ASSERT_EQ(log.lines().size(), 1);
    EXPECT_TRUE(log.lines().first().startsWith(QStringLiteral("Could not write the icon for the file type \"ogg\"")));
}
