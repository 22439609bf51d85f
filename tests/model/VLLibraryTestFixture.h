#pragma once

#include "VLTestSupport.h"

#include "model/VLFeed.h"
#include "model/VLFeedAttributes.h"
#include "model/VLFeedItem.h"
#include "model/VLFeedItemAttributes.h"
#include "model/VLFolder.h"
#include "model/VLLibrary.h"
#include "model/VLLibraryManager.h"
#include "platform/VLNotificationCenter.h"
#include "platform/VLUndoManager.h"
#include "platform/VLUserDefaults.h"
#include "publishing/VLEnclosureUpload.h"
#include "servers/VLServer.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

// A library package of its own for each test, with its folders made, and helpers to fill and inspect it.
class VLLibraryTestFixture : public ::testing::Test
{
protected:
    // A small valid channel without items, for feeds whose contents do not matter.
    static inline const QByteArray MinimalChannelFile = R"(<?xml version="1.0" encoding="UTF-8"?>
<rss version="2.0"><channel><title>Show</title><link>https://example.com/</link>
<description>Episodes</description></channel></rss>
)";

    void SetUp() override
    {
        m_folder = VLTest::makeTemporaryFolder();
        VLUserDefaults::standardUserDefaults().setObject(packagePath(), CustomLibraryLocationKey);
        for (const QString &folder :
             {packagePath() + QStringLiteral("/Devices"), packagePath() + QStringLiteral("/Feed Data"),
              m_folder + QStringLiteral("/Feeds")})
            QDir().mkpath(folder);
        undoManager().removeAllActions();
    }

    void TearDown() override
    {
        for (const VLNotificationCenter::Token token : m_observers)
            VLNotificationCenter::defaultCenter().removeObserver(token);
        manager().operationQueue().waitUntilAllOperationsAreFinished();
        manager().setLibrary(nullptr);
        manager().setReadOnly(false);
        undoManager().removeAllActions();
        VLUserDefaults::standardUserDefaults().removeObjectForKey(CustomLibraryLocationKey);
    }

    static VLLibraryManager &manager() { return VLLibraryManager::sharedManager(); }
    static VLUndoManager &undoManager() { return *VLLibraryManager::undoManager(); }

    QString packagePath() const { return m_folder + QStringLiteral("/Velmor Library.vllib"); }
    QString dataFilePath() const { return packagePath() + QStringLiteral("/Library.vllibdata"); }
    QString deviceFilePath(const QString &deviceIdentifier) const
    {
        return packagePath() + QStringLiteral("/Devices/") + deviceIdentifier + QStringLiteral(".vldevice");
    }

    // A new library as the manager's current one; when loaded, its changes are queued for saving.
    std::shared_ptr<VLLibrary> installNewLibrary(bool loaded)
    {
        auto library = VLLibraryObject::create<VLLibrary>();
        manager().setLibrary(library);
        manager().setLibraryLoaded(loaded);
        return library;
    }

    // A new feed placed in the folder; the undo step of placing it is dropped.
    static std::shared_ptr<VLFeed> addFeed(VLFolder &folder)
    {
        auto feed = VLLibraryObject::create<VLFeed>();
        folder.addFeed(feed);
        undoManager().removeAllActions();
        return feed;
    }

    static void writeFile(const QString &path, const QByteArray &contents)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
        file.write(contents);
    }

    // A new folder at the end of the library's root folder, its directory made.
    static std::shared_ptr<VLFolder> makeFolder(VLLibrary &library, const QString &name)
    {
        auto folder = VLLibraryObject::create<VLFolder>();
        const std::shared_ptr<VLFolder> root = library.rootFolder();
        root->insertObjectInItemsAtIndex(folder, root->countOfItems());
        folder->setName(name);
        EXPECT_TRUE(QFileInfo(folder->absoluteFilename()).isDir());
        return folder;
    }

    // A feed placed in the folder whose file holds the contents; loaded when asked. Its automatic dates
    // are off, so that every write leaves the channel as it is. The undo steps of making it are dropped.
    static std::shared_ptr<VLFeed> placedFeed(VLFolder &folder, const QString &filename,
                                              const QByteArray &contents, bool loaded = true)
    {
        writeFile(folder.absoluteFilename() + u'/' + filename, contents);
        auto feed = VLLibraryObject::create<VLFeed>();
        feed->setFilename(filename);
        folder.addFeed(feed);
        feed->feedAttributes()->setAutoUpdatePubDate(false);
        feed->feedAttributes()->setAutoUpdateLastBuildDate(false);
        if (loaded) {
            VLError error;
            EXPECT_TRUE(feed->loadData(&error)) << error.toString().toStdString();
        }
        undoManager().removeAllActions();
        return feed;
    }

    // A feed placed in the folder whose entry is a symbolic link to the file at the target path; loaded when
    // asked. The undo steps of making it are dropped.
    static std::shared_ptr<VLFeed> linkedFeed(VLFolder &folder, const QString &linkName, const QString &targetPath,
                                              bool loaded = true)
    {
        EXPECT_TRUE(QFile::link(targetPath, folder.absoluteFilename() + u'/' + linkName));
        auto feed = VLLibraryObject::create<VLFeed>();
        feed->setFilename(linkName);
        folder.addFeed(feed);
        if (loaded) {
            VLError error;
            EXPECT_TRUE(feed->loadData(&error)) << error.toString().toStdString();
        }
        undoManager().removeAllActions();
        return feed;
    }

    // An episode whose enclosure is big enough to be copied in several chunks, so that publishing the feed
    // reports progress between nothing and all.
    static void addEnclosure(const std::shared_ptr<VLFeed> &feed, qint64 size)
    {
        const QString path = VLTest::makeTemporaryFolder() + QStringLiteral("/episode.mp3");
        writeFile(path, QByteArray(size, 'e'));
        auto item = VLFeedItem::initWithFeed(feed);
        item->setGuid(QStringLiteral("episode"));
        item->setPubDate(QDateTime::currentDateTimeUtc().addSecs(-60));
        feed->insertObjectInItemsAtIndex(item, feed->items().size());
        item->itemAttributes()->setEnclosureUpload(
            VLEnclosureUpload::enclosureUploadForItem(item, QUrl::fromLocalFile(path)));
        undoManager().removeAllActions();
    }

    static std::shared_ptr<VLServer> makeServer(const QString &name, qint32 protocol = VLServerProtocolFTP)
    {
        return VLServer::initWithPropertyListRepresentation(
            {{VLServer::ProtocolKey, qint64(protocol)}, {QStringLiteral("name"), name}});
    }

    // Counts the notifications of the name from now until the end of the test.
    std::shared_ptr<int> countNotifications(const QString &name)
    {
        auto count = std::make_shared<int>(0);
        m_observers.append(VLNotificationCenter::defaultCenter().addObserver(
            name, nullptr, [count](const VLNotification &) { ++*count; }));
        return count;
    }

    void observe(const QString &name, VLNotificationCenter::Block block)
    {
        m_observers.append(
            VLNotificationCenter::defaultCenter().addObserver(name, nullptr, std::move(block)));
    }

    // Every entry below the folder with its size and modification time, sorted; taken once the library's
    // queued saves have ended, so that no save in flight shows as a change.
    static QStringList folderSnapshot(const QString &folder)
    {
        manager().operationQueue().waitUntilAllOperationsAreFinished();
        QStringList entries;
        QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QFileInfo info(it.next());
            entries.append(QStringLiteral("%1 %2 %3")
                               .arg(info.filePath())
                               .arg(info.size())
                               .arg(info.lastModified().toMSecsSinceEpoch()));
        }
        entries.sort();
        return entries;
    }

    static QByteArray fileBytes(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Writes the dictionary as a binary property list, as another installation would.
    static void writeWithPlistlib(const QString &path, const QJsonObject &dictionary)
    {
        QDir().mkpath(QFileInfo(path).path());
        VLTest::runPython(
            QStringLiteral(
                "import json,plistlib,sys\n"
                "plistlib.dump(json.loads(sys.argv[2]), open(sys.argv[1],'wb'), fmt=plistlib.FMT_BINARY)"),
            {path, QString::fromUtf8(QJsonDocument(dictionary).toJson(QJsonDocument::Compact))});
    }

    QString m_folder;

private:
    inline static const QString CustomLibraryLocationKey = QStringLiteral("VLCustomLibraryLocation");
    QList<VLNotificationCenter::Token> m_observers;
};
