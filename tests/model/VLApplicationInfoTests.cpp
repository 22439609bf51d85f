/*
 * Pins the application's name, version and user agent to their exact text and checks that its
 * folders follow the XDG variables and the home directory.
 */
#include "model/VLApplicationInfo.h"

#include <QDir>
#include <QFileInfo>
#include <QSysInfo>

#include <gtest/gtest.h>

TEST(VLApplicationInfo, NamesAndVersionsHaveTheirFixedShapes)
{
    EXPECT_EQ(VLApplicationInfo::applicationName(), QStringLiteral("Velmor"));
    EXPECT_EQ(VLApplicationInfo::applicationNameAndVersion(), QStringLiteral("Velmor 4.1(412)"));
    EXPECT_EQ(VLApplicationInfo::versionString(),
              QStringLiteral("Velmor 4.1(412); Linux ") + QSysInfo::prettyProductName());
    EXPECT_FALSE(QSysInfo::prettyProductName().isEmpty());
    EXPECT_EQ(VLApplicationInfo::userAgent(), QStringLiteral("Velmor/412 (Linux; https://velmor.app/)"));
}

TEST(VLApplicationInfo, FoldersLieInTheUsersXDGFolders)
{
    // The test needs both XDG variables to be set: an unset one reads as an empty string, and the
    // expected path would start at the root.
    const QString cache = qEnvironmentVariable("XDG_CACHE_HOME") + QStringLiteral("/Velmor");
    // Removed first, so that the isDir check below proves that cacheDirectory() creates the
    // folder.
    QDir(cache).removeRecursively();

    EXPECT_EQ(VLApplicationInfo::applicationSupportFolder(),
              qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/Velmor"));
    EXPECT_EQ(VLApplicationInfo::cacheDirectory(), cache);
    EXPECT_TRUE(QFileInfo(cache).isDir());
    EXPECT_EQ(VLApplicationInfo::documentsFolder(), QDir::homePath() + QStringLiteral("/Documents"));
}
