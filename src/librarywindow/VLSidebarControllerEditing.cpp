/*
 * Carries out the sidebar's changes to the library: making, renaming, removing, duplicating and
 * revealing folders and feeds, and the alerts for files that are gone. Removal has two halves:
 * removeFolder and removeFeed ask the user and deal with the file, then removeFolderNow and
 * removeFeedNow take the object out of the library. Both halves meet in forgetFeed, which ends a
 * feed's editors and publish jobs. Where a row is added or removed, the library is saved and the
 * outline reloaded before selectObject runs, because that looks the item up in the model. Sheets
 * answer later, so their callbacks hold weak pointers and check again.
 */
#include "VLSidebarController.h"

#include "VLSidebarModel.h"
#include "VLSidebarOutlineView.h"

#include "controls/VLOutlineViewExtensions.h"
#include "editors/VLItemEditController.h"
#include "editors/VLItemEditManager.h"
#include "model/VLFeed.h"
#include "model/VLFileManager.h"
#include "model/VLFolder.h"
#include "model/VLLibraryManager.h"
#include "model/VLStringFileNames.h"
#include "model/ui/VLUnlinkFeedPanel.h"
#include "platform/VLAlert.h"
#include "platform/VLError.h"
#include "platform/VLFileViewer.h"
#include "platform/VLUndoManager.h"
#include "platform/VLUserDefaults.h"
#include "publishing/VLPublishJob.h"
#include "publishing/VLPublishManager.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

namespace {

// A feed without a publish job may go, and so may one whose job stopped with an error; a job in
// any other status holds the feed back.
bool sidebarFeedMayBeRemoved(const std::shared_ptr<VLFeed> &feed)
{
    const std::shared_ptr<VLPublishJob> job = VLPublishManager::sharedManager().publishJobForFeed(feed);
    return !job || job->status() == VLPublishJob::VLPublishJobStatusError;
}

// Each path that takes a feed or folder out of the library runs this after the object has left its
// parent, so no earlier undo step can act on what was removed. It matches the alerts, which say
// that the removal cannot be undone.
void emptyLibraryUndoHistory()
{
    if (VLUndoManager *undoManager = VLLibraryManager::undoManager())
        undoManager->removeAllActions();
}

void saveLibraryOfSidebar()
{
    VLLibraryManager::sharedManager().saveLibrary(nullptr);
}

// Whether another entry takes the name in the directory (compared as new names are), and whether it is a
// directory; the entry named `except` does not count.
std::optional<bool> sidebarClashIsDirectory(const QString &directory, const QString &name, const QString &except)
{
    // The result has three states: no value means the name is free, true means a directory holds
    // it, false means something else does. The excluded name matters when only the case changes:
    // renaming "news" to "News" must not clash with the folder itself.
    if (!VLString::isFilenameTakenInDirectory(name, directory, except))
        return std::nullopt;
    // Both sides are brought to the composed form, so an "é" stored as "e" plus a combining accent
    // equals the single character. Case is ignored too, so "News" finds "news".
    const QString wanted = name.normalized(QString::NormalizationForm_C);
    // Hidden and system entries are listed as well, since they occupy a name just as visible ones
    // do.
    const QFileInfoList entries =
        QDir(directory).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        if (entry.fileName().normalized(QString::NormalizationForm_C).compare(wanted, Qt::CaseInsensitive) == 0)
            return entry.isDir();
    }
    // The name counted as taken but no listed entry matches it; the clash still stands and is
    // reported as a file.
    return false;
}

// Code and text are both read from the QFile object, so it must be the same one whose operation
// has just failed. The code is the number of QFile's own error value.
VLError sidebarFileError(const QFile &file)
{
    return VLError::withDescription(VLErrorDomain::Cocoa, qint64(file.error()), file.errorString());
}

VLAlert sidebarFailureAlert(const QString &message, const VLError &error)
{
    return VLAlert(message, error.localizedDescription(), {QObject::tr("OK")});
}

} // namespace

// --- New folder and renaming.

void VLSidebarController::newFolder()
{
    // Without a folder to put it in, nothing is created.
    const std::shared_ptr<VLFolder> target = selectedFolder();
    if (!target)
        return;
    VLUndoManager *undoManager = VLLibraryManager::undoManager();
    // Adding and naming the folder leave no undo steps. Registration must be enabled again on
    // every path from here, so an early return before that call would leave undo switched off.
    undoManager->disableUndoRegistration();
    const auto folder = VLLibraryObject::create<VLFolder>();
    target->addFolder(folder);
    folder->setName(VLString::makeFilenameUniqueInDirectory(tr("New Folder"), target->absoluteFilename()));
    undoManager->enableUndoRegistration();
    saveLibraryOfSidebar();

    // The parent is marked as open before the reload, so that the new row can be seen; the root
    // folder is left out.
    if (target != m_rootFolder)
        target->setIsExpanded(true);
    // The order matters: the reload gives the new folder its row, selectObject and editNameOfItem
    // then look that row up, and both return without doing anything if it is not there.
    reloadData();
    selectObject(folder);
    editNameOfItem(folder);
}

void VLSidebarController::rename()
{
    if (const std::shared_ptr<VLFolderItem> item = selectedObject())
        editNameOfItem(item);
}

void VLSidebarController::outlineViewEnterKeyPressed(VLOutlineView *)
{
    rename();
}

// Opens the name editor in the item's row. An item the model has no row for is ignored, so callers
// that have just added one must reload first.
void VLSidebarController::editNameOfItem(const std::shared_ptr<VLFolderItem> &item)
{
    const QModelIndex index = m_model->indexOfItem(item.get());
    if (!index.isValid())
        return;
    m_outline->setFocus(Qt::OtherFocusReason);
    m_outline->setCurrentIndex(index);
    // The outline hides the one-argument form behind its own rule for edit triggers.
    static_cast<QAbstractItemView *>(m_outline)->edit(index);
}

// Takes the text typed into a row and returns true only if the name changed and the library was
// saved. On false nothing is saved. A folder's name goes through renameFolder, which makes it fit
// for a directory; a feed's name is stored as typed, so "a/b" stays "a/b" there.
bool VLSidebarController::changeName(const std::shared_ptr<VLFolderItem> &item, const QString &text)
{
    // An empty name is no name: the row shows the old one again.
    if (!item || text.trimmed().isEmpty())
        return false;
    if (const auto folder = std::dynamic_pointer_cast<VLFolder>(item)) {
        if (!renameFolder(folder, text))
            return false;
    } else if (const auto feed = std::dynamic_pointer_cast<VLFeed>(item)) {
        // The comparison is exact, so a change of case or of outer spaces counts as a new name.
        if (text == feed->name())
            return false;
        feed->setName(text);
    }
    saveLibraryOfSidebar();
    return true;
}

// Returns true only if the folder carries the new name afterwards. A text that comes out empty or
// equal to the present name once sanitized is no change and gives false without an alert.
bool VLSidebarController::renameFolder(const std::shared_ptr<VLFolder> &folder, const QString &text)
{
    // The clash is tested with the name the directory will have, so "a/b" never lands on an existing "a-b".
    const QString name = VLString::stringSanitizedForFileName(text);
    if (name.isEmpty() || name == folder->name())
        return false;
    const std::shared_ptr<VLFolder> parent = folder->parentFolder();
    const QString directory = parent ? parent->absoluteFilename() : QString();
    // A value of either kind means a clash; the bool inside only picks the wording of the alert.
    if (const std::optional<bool> isDirectory = sidebarClashIsDirectory(directory, name, folder->name())) {
        VLAlert alert(tr("Cannot rename folder."),
                      *isDirectory ? tr("A folder already exists with that name.")
                                   : tr("A file already exists with that name."),
                      {tr("OK")});
        alert.runModal();
        return false;
    }
    folder->setName(name);
    // The name is read back instead of assumed: if setName did not take it, changeName gets false
    // and does not save.
    return folder->name() == name;
}

// --- Removing.

bool VLSidebarController::canRemove() const
{
    const std::shared_ptr<VLFolderItem> item = selectedObject();
    if (const auto feed = std::dynamic_pointer_cast<VLFeed>(item))
        return sidebarFeedMayBeRemoved(feed);
    if (const auto folder = std::dynamic_pointer_cast<VLFolder>(item)) {
        // One feed that is still being published holds back the whole folder. A folder without
        // feeds passes, since all_of is true for an empty list.
        const QList<std::shared_ptr<VLFeed>> feeds = folder->allFeeds();
        return std::all_of(feeds.cbegin(), feeds.cend(), sidebarFeedMayBeRemoved);
    }
    return false;
}

void VLSidebarController::remove()
{
    // Every way to remove (the command, Ctrl+Delete) asks first whether a publish job still needs the feed.
    if (!canRemove()) {
        // The beep tells that the selected row is held back; with nothing selected there is
        // nothing to tell.
        if (selectedObject())
            QApplication::beep();
        return;
    }
    const std::shared_ptr<VLFolderItem> item = selectedObject();
    if (const auto folder = std::dynamic_pointer_cast<VLFolder>(item))
        removeFolder(folder);
    else if (const auto feed = std::dynamic_pointer_cast<VLFeed>(item))
        removeFeed(feed);
}

void VLSidebarController::outlineViewDeleteSelection(VLOutlineView *)
{
    remove();
}

void VLSidebarController::removeFolder(const std::shared_ptr<VLFolder> &folder)
{
    // With no directory on disk there is nothing to move to the Trash, so the entry leaves the
    // library without a question.
    if (!folder->folderExists()) {
        removeFolderNow(folder);
        return;
    }
    const bool hasItems = folder->countOfItems() > 0;
    VLAlert alert(hasItems ? tr("Are you sure you want to remove this folder and everything it contains?")
                           : tr("Are you sure you want to remove this folder?"),
                  hasItems ? tr("The folder and its contents will be moved to the Trash. Feeds that are linked to "
                                "the folder will not be removed from their original locations. This cannot be "
                                "undone.")
                           : tr("The folder will be moved to the Trash. This cannot be undone."),
                  {tr("Remove"), tr("Cancel")});
    // The sheet returns at once and is answered later. The weak pointer keeps it from holding the
    // folder alive, and a folder that went meanwhile ends the matter.
    const std::weak_ptr<VLFolder> weakFolder = folder;
    alert.beginSheetModalForWindow(window(), [this, weakFolder](const VLAlert::Response &response) {
        const std::shared_ptr<VLFolder> folder = weakFolder.lock();
        // Buttons are numbered in the order of their titles, so 0 is Remove and 1 is Cancel.
        if (response.button != 0 || !folder)
            return;
        // Asked again because the directory may have vanished while the sheet was open; then only
        // the library entry is left to remove.
        if (folder->folderExists()) {
            QFile directory(folder->absoluteFilename());
            if (!directory.moveToTrash()) {
                sidebarFailureAlert(tr("The folder could not be removed."),
                                    sidebarFileError(directory))
                    .runModal();
                // The folder stays in the library when its directory could not be moved, so that
                // the two keep in step.
                return;
            }
        }
        removeFolderNow(folder);
    });
}

// Takes the folder out of the library without touching its directory; the caller has dealt with
// that. The feeds are forgotten while the folder can still list them, and only then does it leave
// its parent.
void VLSidebarController::removeFolderNow(const std::shared_ptr<VLFolder> &folder)
{
    for (const std::shared_ptr<VLFeed> &feed : folder->allFeeds())
        forgetFeed(feed);
    if (const std::shared_ptr<VLFolder> parent = folder->parentFolder())
        parent->removeFolder(folder);
    emptyLibraryUndoHistory();
    saveLibraryOfSidebar();
    reloadData();
}

// Asks before removing a feed whose file exists; without a file the entry goes at once. The text
// differs for a linked feed, because there deleteFeedFile deletes only the link and leaves the
// original alone.
void VLSidebarController::removeFeed(const std::shared_ptr<VLFeed> &feed)
{
    if (!feed->fileExists()) {
        removeFeedNow(feed);
        return;
    }
    VLAlert alert(tr("Are you sure you want to remove this feed?"),
                  feed->isAlias() ? tr("The feed is only linked to Velmor, the link will be removed but the "
                                       "original will not be deleted. This cannot be undone.")
                                  : tr("The feed will be moved to the Trash. This cannot be undone."),
                  {tr("Remove"), tr("Cancel")});
    const std::weak_ptr<VLFeed> weakFeed = feed;
    alert.beginSheetModalForWindow(window(), [this, weakFeed](const VLAlert::Response &response) {
        const std::shared_ptr<VLFeed> feed = weakFeed.lock();
        if (response.button != 0 || !feed)
            return;
        VLError error;
        // The file goes first. If that fails, the error is shown and the feed stays in the library
        // with its editors and jobs untouched.
        if (!deleteFeedFile(feed, &error)) {
            VLAlert(tr("Unable to remove the feed file."), error.localizedDescription(), {tr("OK")})
                .beginSheetModalForWindow(window(), [](const VLAlert::Response &) {});
            return;
        }
        removeFeedNow(feed);
    });
}

// Removes what the library keeps on disk for the feed and returns false, with the error set, if
// that fails. A linked feed loses its link. Any other feed goes to the Trash as a self-contained
// document, after which the library's own file is deleted; if the document cannot be written or
// moved to the Trash, the library's file goes there itself.
bool VLSidebarController::deleteFeedFile(const std::shared_ptr<VLFeed> &feed, VLError *error)
{
    const QString path = feed->velmorAbsoluteFilename();
    QFile file(path);
    if (feed->isAlias()) {
        // Only the link in the library goes; the file it leads to is the user's.
        if (file.remove())
            return true;
        VLError::set(error, sidebarFileError(file));
        return false;
    }
    // A file that is already gone counts as deleted, so the removal can go on.
    if (!QFileInfo::exists(path))
        return true;
    // The Trash gets a feed document with the feed's settings, so that putting it back restores the feed;
    // it is written in the program's own private folder, never at a name others could predict.
    const QString temporary = VLFileManager::temporaryDirectoryForApplication();
    if (!temporary.isEmpty()) {
        const QString name = VLString::makeFilenameUniqueInDirectory(
            VLString::stringSanitizedForFileName(feed->name()) + QStringLiteral(".vlfeed"), temporary);
        const QString document = QDir(temporary).filePath(name);
        if (feed->writeSelfContainedFeedToURL(QUrl::fromLocalFile(document), nullptr) &&
            QFile::moveToTrash(document)) {
            // Deleted only once the Trash holds the document, so a failure before this point still
            // leaves the feed's file in place.
            if (file.remove())
                return true;
            VLError::set(error, sidebarFileError(file));
            return false;
        }
        QDir(document).removeRecursively();
    }
    if (file.moveToTrash())
        return true;
    VLError::set(error, sidebarFileError(file));
    return false;
}

void VLSidebarController::removeFeedNow(const std::shared_ptr<VLFeed> &feed)
{
    // Collected while the feed still has its row; after the reload there would be no position left
    // to look up from.
    const QList<std::shared_ptr<VLFeed>> candidates = feedsAbove(feed.get());
    const bool wasSelected = feed == m_selectedFeed;
    forgetFeed(feed);
    if (const std::shared_ptr<VLFolder> parent = feed->parentFolder())
        parent->removeFeed(feed);
    emptyLibraryUndoHistory();
    saveLibraryOfSidebar();
    reloadData();
    if (!wasSelected)
        return;
    // The nearest feed above takes over the selection. With the rows feed A, folder, feed B and
    // removed feed C, the candidates are B, then A, and B is chosen if it is still in the tree. If
    // none is left, the selection is cleared.
    for (const std::shared_ptr<VLFeed> &candidate : candidates) {
        if (isInTree(candidate.get())) {
            selectObject(candidate);
            return;
        }
    }
    setSelectedFeed(nullptr);
}

// Cuts the ties of a feed that is about to leave its folder: open editors, publish jobs, its place
// in the library and its stored window frame. It does not detach the feed from its parent, save or
// reload; the callers do that afterwards.
void VLSidebarController::forgetFeed(const std::shared_ptr<VLFeed> &feed)
{
    // Its editors edit nothing once the feed is gone: those of items, drafts and new items alike close
    // without asking.
    VLItemEditManager &editors = VLItemEditManager::sharedManager();
    // The items are gathered first and their editors closed in one call, so the list of editors is
    // not changed while it is walked.
    QList<std::shared_ptr<VLFeedItem>> edited;
    for (VLItemEditController *editor : editors.editors()) {
        if (editor->feed() == feed)
            edited.append(editor->originalItem());
    }
    editors.closeAndRemoveEditorsForItems(edited);
    // Jobs of any status can turn up here: canRemove lets failed ones through, and the alerts for
    // missing files do not ask canRemove at all.
    VLPublishManager::sharedManager().cancelJobsForFeed(feed);
    feed->removeFromLibrary(nullptr);
    // The editors keep their frame under the feed's identifier; nothing of the feed stays behind.
    VLUserDefaults::standardUserDefaults().removeObjectForKey(QStringLiteral("ItemEditWindow %1").arg(feed->identifier()));
}

// Lists the feeds in the rows above the item, nearest first. indexAbove steps through the rows as
// they are laid out, so feeds inside closed folders are passed over, and folders themselves are
// not added. An item without a row gives an empty list.
QList<std::shared_ptr<VLFeed>> VLSidebarController::feedsAbove(const VLFolderItem *item) const
{
    QList<std::shared_ptr<VLFeed>> feeds;
    for (QModelIndex index = m_outline->indexAbove(m_model->indexOfItem(item)); index.isValid();
         index = m_outline->indexAbove(index)) {
        if (auto feed = std::dynamic_pointer_cast<VLFeed>(m_model->itemAtIndex(index)))
            feeds.append(std::move(feed));
    }
    return feeds;
}

// --- Duplicating and revealing.

bool VLSidebarController::canDuplicateFeed() const
{
    return m_selectedFeed != nullptr;
}

void VLSidebarController::duplicateFeed()
{
    const std::shared_ptr<VLFeed> feed = m_selectedFeed;
    const std::shared_ptr<VLFolder> parent = feed ? feed->parentFolder() : nullptr;
    if (!parent)
        return;
    VLUndoManager *undoManager = VLLibraryManager::undoManager();
    undoManager->disableUndoRegistration();
    // The copy is made with undo registration off, so duplicating leaves no step from it behind.
    const std::shared_ptr<VLFeed> copy = feed->copy();
    undoManager->enableUndoRegistration();
    // Only the last path component is kept, both going in and coming out, because the copy belongs
    // directly in the parent's directory.
    const QString name = QFileInfo(
        VLString::makeFilenameUniqueInDirectory(QFileInfo(feed->filename()).fileName(), parent->absoluteFilename()))
                             .fileName();
    copy->setFilenameWithoutRename(name);
    VLError error;
    // The copy is written before it joins the folder. If that fails, the library has not changed
    // and the copy is simply dropped.
    if (!copy->saveData(&error)) {
        sidebarFailureAlert(tr("The feed could not be duplicated."), error).runModal();
        return;
    }
    parent->addFeed(copy);
    saveLibraryOfSidebar();
    reloadData();
    selectObject(copy);
}

bool VLSidebarController::canRevealFile() const
{
    const std::shared_ptr<VLFolderItem> item = selectedObject();
    if (const auto folder = std::dynamic_pointer_cast<VLFolder>(item))
        return folder->folderExists();
    if (const auto feed = std::dynamic_pointer_cast<VLFeed>(item))
        return feed->fileExists();
    return false;
}

// The selection is checked again here, so calling this for a missing file does nothing.
void VLSidebarController::revealFile()
{
    if (!canRevealFile())
        return;
    const std::shared_ptr<VLFolderItem> item = selectedObject();
    QString path;
    if (const auto folder = std::dynamic_pointer_cast<VLFolder>(item))
        path = folder->absoluteFilename();
    else if (const auto feed = std::dynamic_pointer_cast<VLFeed>(item))
        path = feed->absoluteFilename();
    VLFileViewer::selectFile(path);
}

// --- Predicates of the rest.

bool VLSidebarController::canRename() const
{
    return selectedObject() != nullptr;
}

// Only a linked feed whose original can be found may be unlinked.
bool VLSidebarController::canUnlinkFeed() const
{
    return m_selectedFeed && m_selectedFeed->isAlias() && m_selectedFeed->fileExists();
}

void VLSidebarController::showUnlinkFeedAlertForFeed(const std::shared_ptr<VLFeed> &feed)
{
    const std::weak_ptr<VLFeed> weakFeed = feed;
    // Selects the feed if the panel answers 1 and the feed still exists; any other answer changes
    // nothing.
    VLUnlinkFeedPanel::sharedPanel().showSheetToUnlinkFeed(feed, window(), [this, weakFeed](int returnCode) {
        if (const std::shared_ptr<VLFeed> feed = weakFeed.lock(); returnCode == 1 && feed)
            setSelectedFeed(feed);
    });
}

// --- Missing files.

void VLSidebarController::showMissingAlertForFeed(const std::shared_ptr<VLFeed> &feed)
{
    // An empty path means the link leads to no known place, so the alert then names no file.
    const QString path = feed->absoluteFilename();
    VLAlert alert(tr("The file for this feed cannot be found!"),
                  path.isEmpty() ? tr("The original file for this linked feed cannot be found.")
                                 : tr("The file %1 cannot be found.").arg(path),
                  {tr("Remove"), tr("Cancel")});
    const std::weak_ptr<VLFeed> weakFeed = feed;
    alert.beginSheetModalForWindow(window(), [this, weakFeed](const VLAlert::Response &response) {
        const std::shared_ptr<VLFeed> feed = weakFeed.lock();
        if (response.button == 0 && feed) {
            // The same steps as in removeFeedNow, except that no feed above takes over: the
            // selection is cleared before the reload, which therefore no longer meets the removed
            // feed as the selected one.
            forgetFeed(feed);
            if (const std::shared_ptr<VLFolder> parent = feed->parentFolder())
                parent->removeFeed(feed);
            emptyLibraryUndoHistory();
            saveLibraryOfSidebar();
            setSelectedFeed(nullptr);
            reloadData();
            return;
        }
        // Cancel keeps the feed in the library but clears the selected feed, so choosing its row
        // again passes the check in setSelectedFeed for an unchanged feed.
        setSelectedFeed(nullptr);
    });
}

void VLSidebarController::showMissingAlertForFolder(const std::shared_ptr<VLFolder> &folder)
{
    VLAlert alert(tr("The file for this folder cannot be found!"),
                  tr("The folder %1 cannot be found.").arg(folder->absoluteFilename()), {tr("Remove"), tr("Cancel")});
    const std::weak_ptr<VLFolder> weakFolder = folder;
    alert.beginSheetModalForWindow(window(), [this, weakFolder](const VLAlert::Response &response) {
        // Cancel leaves both the folder and the selection as they are. Remove goes straight to the
        // library entry, since there is no directory to move to the Trash.
        if (const std::shared_ptr<VLFolder> folder = weakFolder.lock(); response.button == 0 && folder)
            removeFolderNow(folder);
    });
}
