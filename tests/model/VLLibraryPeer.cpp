/*
 * Changes a library from a second process: the test program is started again as a child that loads
 * the library, applies a list of textual actions and closes it. The parent side puts the package
 * path in the defaults of its own home and passes that home's environment to the child, with the
 * actions as arguments. Actions run in order, and the first one that fails ends the child with
 * exit code 1. The device identifier is printed only after a successful close, so the parent can
 * take it as proof that the whole run worked.
 */
#include "VLLibraryPeer.h"

#include "VLTestChild.h"
#include "VLTestSupport.h"

#include "model/VLFeed.h"
#include "model/VLFeedItem.h"
#include "model/VLFeedItemAttributes.h"
#include "model/VLFolder.h"
#include "model/VLLibrary.h"
#include "model/VLLibraryDevice.h"
#include "model/VLLibraryManager.h"
#include "platform/VLAtomicFileWriter.h"
#include "servers/VLServer.h"

#include <QMap>
#include <QProcess>
#include <QTextStream>

#include <gtest/gtest.h>

#include <csignal>

namespace {

const QString CustomLibraryLocationKey = QStringLiteral("VLCustomLibraryLocation");

// One action on the loaded library; false, with the reason on standard error, when it cannot be done.
bool performPeerAction(VLLibrary &library, const QString &action)
{
    // "move=F1,G2" gives the name "move" and the values "F1" and "G2". Only the first equals sign
    // separates, so a value may hold more of them, but a comma always starts a new value. A
    // missing value reads as an empty string.
    const QString name = action.section(u'=', 0, 0);
    const QStringList values = action.section(u'=', 1).split(u',');
    const auto failed = [&](const char *why) {
        QTextStream(stderr) << action << ": " << why << '\n';
        return false;
    };
    if (name == QLatin1String("renameDevice")) {
        const auto device = library.deviceWithIdentifier(VLLibraryDevice::currentDeviceIdentifier());
        if (!device)
            return failed("no record of this computer");
        device->setDeviceName(values.value(0));
        VLLibraryManager::sharedManager().libraryDataDidChange(device.get());
        return true;
    }
    if (name == QLatin1String("addServer")) {
        library.addServer(VLServer::initWithPropertyListRepresentation(
            {{VLServer::ProtocolKey, qint64(VLServerProtocolFTP)},
             {QStringLiteral("name"), values.value(0)}}));
        return true;
    }
    if (name == QLatin1String("removeServer")) {
        // Returns right after the removal, so the loop never goes on over a list that has changed.
        // Of several servers with the same name, only the first is removed.
        for (const auto &server : library.servers()) {
            if (server->name() == values.value(0)) {
                library.removeServer(server);
                return true;
            }
        }
        return failed("no such server");
    }
    if (name == QLatin1String("killAt")) {
        static const QMap<QString, VLAtomicFileWriter::Stage> stages{
            {QStringLiteral("WillCreateTemporary"), VLAtomicFileWriter::Stage::WillCreateTemporary},
            {QStringLiteral("DidWriteTemporary"), VLAtomicFileWriter::Stage::DidWriteTemporary},
            {QStringLiteral("DidSyncTemporary"), VLAtomicFileWriter::Stage::DidSyncTemporary},
            {QStringLiteral("DidReplaceTarget"), VLAtomicFileWriter::Stage::DidReplaceTarget}};
        if (!stages.contains(values.value(0)))
            return failed("no such stage");
        // Operations already queued finish before the hook is set, so they cannot trigger the
        // kill.
        VLLibraryManager::sharedManager().operationQueue().waitUntilAllOperationsAreFinished();
        // The hook outlives this call, so it holds its own copies of the stage and the path
        // ending. It stays set for the later actions and the close.
        VLAtomicFileWriter::setStageHook([stage = stages.value(values.value(0)), end = values.value(1)](
                                             VLAtomicFileWriter::Stage reached, const QString &path) {
            if (reached == stage && path.endsWith(end))
                ::raise(SIGKILL);
        });
        return true;
    }
    if (name == QLatin1String("move")) {
        const auto feed = library.feedWithIdentifier(values.value(0));
        const auto folder = library.rootFolder()->folderWithIdentifier(values.value(1));
        if (!feed || !folder || !feed->parentFolder())
            return failed("no such feed or folder");
        // Out of its folder's list, then into the other's, which moves its file.
        const std::shared_ptr<VLFolder> from = feed->parentFolder();
        from->removeObjectFromItemsAtIndex(from->items().indexOf(feed));
        // The count is read after the removal, so a move within one folder also ends in its last
        // place.
        folder->insertObjectInItemsAtIndex(feed, folder->countOfItems());
        return true;
    }
    // The remaining actions take a feed identifier first, so an unknown name with no valid feed is
    // reported as a feed error.
    const auto feed = library.feedWithIdentifier(values.value(0));
    VLError error;
    if (!feed || !feed->loadData(&error))
        return failed("no such feed, or it does not load");
    if (name == QLatin1String("title")) {
        feed->setTitle(values.value(1));
        return feed->saveData(&error) || failed("the feed file was not written");
    }
    const auto item = feed->itemWithGUID(values.value(1));
    if (!item)
        return failed("no such item");
    if (name == QLatin1String("draft")) {
        const auto draft = item->copy();
        draft->setTitle(values.value(2));
        feed->addDraft(draft);
        return draft->writeDraftToURL(draft->draftsFileURL(), &error) || failed("the draft was not written");
    }
    if (name == QLatin1String("markdown")) {
        // Unlike the title and draft actions, this one makes no save call of its own.
        item->itemAttributes()->setOriginalMarkdownText(values.value(2));
        return true;
    }
    return failed("unknown action");
}

// The peer's process: its arguments are the actions.
int runLibraryPeer(const QStringList &actions)
{
    VLLibraryManager &manager = VLLibraryManager::sharedManager();
    VLError error;
    if (!manager.loadLibrary(QUrl::fromLocalFile(manager.libraryFilePath()), &error)) {
        QTextStream(stderr) << "load: " << error.toString() << '\n';
        return 1;
    }
    for (const QString &action : actions) {
        if (!performPeerAction(*manager.library(), action))
            return 1;
    }
    if (!manager.closeLibrary(&error)) {
        QTextStream(stderr) << "close: " << error.toString() << '\n';
        return 1;
    }
    QTextStream(stdout) << VLLibraryDevice::currentDeviceIdentifier() << '\n';
    return 0;
}
// The name must match the one that start() passes after "--child".
VL_TEST_CHILD(libraryPeer, runLibraryPeer);

} // namespace

VLLibraryPeer::VLLibraryPeer(const QString &packagePath)
{
    m_home.setDefault(CustomLibraryLocationKey, packagePath);
}

void VLLibraryPeer::start(QProcess &peer, const QStringList &actions) const
{
    peer.setProcessEnvironment(m_home.environment());
    peer.start(VLTest::testProgramPath(),
               QStringList{QStringLiteral("--child"), QStringLiteral("libraryPeer")} + actions);
}

QString VLLibraryPeer::run(const QStringList &actions) const
{
    QProcess peer;
    start(peer, actions);
    if (!peer.waitForFinished(60000) || peer.exitCode() != 0) {
        ADD_FAILURE() << "the library peer failed: " << peer.readAllStandardError().toStdString();
        return {};
    }
    // Keeps only the last line, so "note\nabc\n" gives "abc" and earlier output does no harm.
    return QString::fromUtf8(peer.readAllStandardOutput()).trimmed().section(u'\n', -1);
}

bool VLLibraryPeer::runUntilKilled(const QStringList &actions) const
{
    QProcess peer;
    start(peer, actions);
    if (!peer.waitForFinished(60000))
        return false;
    // QProcess reports death by a signal as CrashExit. A normal exit, even with code 0, means the
    // kill never came and is recorded as a test failure.
    if (peer.exitStatus() != QProcess::CrashExit)
        ADD_FAILURE() << "the library peer was not killed: " << peer.readAllStandardError().toStdString();
    return peer.exitStatus() == QProcess::CrashExit;
}
