/*
 * Brings feeds into the library and writes them out again. A downloaded feed is saved in a folder
 * under a name made from its title, then added, selected and recorded in the library; files from
 * the dialog or from a list of paths meet in addAndSelectFeeds, which passes them to the library
 * and selects the first feed. Export shows a save dialog that borrows the window's format chooser,
 * then writes the chosen format. The dialogs return at once and the work continues in their
 * callbacks. Cancelling an import while the library has no feeds leads back to the New Feed
 * command.
 */
#include "VLLibraryController.h"

#include "VLExportFeedAccessoryViewController.h"
#include "VLSidebarController.h"

#include "controls/VLControlAction.h"
#include "controls/VLFileDialogSheet.h"
#include "feedxml/VLFeedXMLWriter.h"
#include "feedxml/ui/VLDownloadFeedPanel.h"
#include "model/VLFeed.h"
#include "model/VLFeedAttributes.h"
#include "model/VLFolder.h"
#include "model/VLLibrary.h"
#include "model/VLLibraryManager.h"
#include "model/VLStringFileNames.h"
#include "platform/VLUniformType.h"
#include "platform/VLAlert.h"
#include "platform/VLClock.h"
#include "platform/VLError.h"
#include "platform/VLUndoManager.h"
#include "platform/VLUserDefaults.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>

namespace {

const QString LastFileExportDirectoryKey = QStringLiteral("VLLastFileExportDirectory");
// Names are bytes on Linux file systems, at most 255; the counter a clash adds (" 12345") needs room too.
constexpr qsizetype DownloadedFeedNameBytes = 255 - 6;

bool libraryHasNoFeeds()
{
    // A missing library or root folder counts as having no feeds, so the first-run path is also
    // taken then.
    const std::shared_ptr<VLLibrary> library = VLLibraryManager::sharedManager().library();
    return !library || !library->rootFolder() || library->rootFolder()->allFeeds().isEmpty();
}

// Back to the first-run New Feed sheet, which ends only with a feed or with Quit.
void reopenFirstRun(VLLibraryController *controller)
{
    // Does nothing once the library has a feed, so in ordinary use a cancelled import simply ends.
    if (libraryHasNoFeeds() && VLControlAction::respondsToAction(controller, "newFeed"))
        VLControlAction::sendAction("newFeed", controller, nullptr, controller);
}

// Shortens text from the end until its UTF-8 form fits. The length has to be measured in bytes
// because QString counts UTF-16 units: two é are 2 units but 4 bytes, so a limit of 3 leaves one.
// The limit must not be negative, as even an empty string measures 0 and the loop would not end.
QString cutToUtf8Bytes(const QString &text, qsizetype bytes)
{
    QString result = text;
    while (result.toUtf8().size() > bytes) {
        result.chop(1);
        // A character outside the basic plane, such as an emoji, takes two units. Once its second
        // half is gone the first is removed too, or the name would end in half a character.
        if (!result.isEmpty() && result.back().isHighSurrogate())
            result.chop(1);
    }
    return result;
}

} // namespace

// Tries the title, then the server's file name, then a fixed name, each only if the one before is
// empty after sanitizing. The result is a bare file name, not a path, that is unique in the
// directory at the time of the call.
QString VLLibraryController::filenameForDownloadedFeed(const VLFeed &feed, const QString &directory)
{
    QString name = VLString::stringSanitizedForFileName(feed.title());
    if (name.isEmpty())
        name = VLString::stringSanitizedForFileName(feed.feedAttributes()->serverFilename());
    if (name.isEmpty())
        name = QStringLiteral("feed.xml");
    // A title such as "Dr. Who" has a dot but no extension: only a feed extension counts as one.
    QString extension = QFileInfo(name).suffix().toLower();
    QString base = name;
    // Removes the extension and its dot, since both are put back at the end. In "Dr. Who" the part
    // after the dot is no feed type, so the base stays whole and the name becomes "Dr. Who.xml".
    if (VLFeed::XMLFileTypes().contains(extension))
        base.chop(extension.size() + 1);
    else
        extension = QStringLiteral("xml");
    // With "xml" the base may take 249 - 3 - 1 = 245 bytes; the dot and extension make 249, and a
    // six-byte counter brings it to 255. Trimming comes after the cut, which can leave a space at
    // the end.
    base = cutToUtf8Bytes(base, DownloadedFeedNameBytes - extension.toUtf8().size() - 1).trimmed();
    // Reached when the name was nothing but an extension or blanks, which would otherwise give a
    // hidden file such as ".xml".
    if (base.isEmpty())
        base = QStringLiteral("feed");
    return VLString::makeFilenameUniqueInDirectory(base + QLatin1Char('.') + extension, directory);
}

void VLLibraryController::importURL()
{
    if (!m_importURLPanel)
        m_importURLPanel = new VLDownloadFeedPanel(this);
    m_importURLPanel->showSheetForWindow(this, [this](int response) {
        if (response != 1) {
            reopenFirstRun(this);
            return;
        }
        // The panel can end with 1 and still have no feed, in which case nothing is added. The
        // target folder is the one selected now, not when the sheet opened.
        if (const std::shared_ptr<VLFeed> feed = m_importURLPanel->downloadedFeed())
            addDownloadedFeed(feed, m_sidebarController->selectedFolder());
        if (VLUndoManager *undoManager = VLLibraryManager::undoManager())
            undoManager->removeAllActions();
    });
}

void VLLibraryController::addDownloadedFeed(const std::shared_ptr<VLFeed> &feed, const std::shared_ptr<VLFolder> &folder)
{
    if (!folder)
        return;
    // This and the reload time are set before the feed is written, so the writer sees the updated
    // feed.
    feed->updateTemplateForExtensions();
    feed->feedAttributes()->setLastReloaded(VLClock::now());
    const QString directory = folder->absoluteFilename();
    const QString name = filenameForDownloadedFeed(*feed, directory);
    VLError error;
    // Written before the feed joins the folder: if this fails, the user is told and neither the
    // folder nor the library has changed.
    if (!VLFeedXMLWriter::writeXMLToFile(*feed, QDir(directory).filePath(name), &error)) {
        VLAlert(tr("Couldn't save file."), error.localizedDescription(), {tr("OK")}).runModal();
        return;
    }
    // The file already exists under this name, so the feed only takes the name over and no file is
    // moved.
    feed->setFilenameWithoutRename(name);
    folder->addFeed(feed);
    // The sidebar has to reload before it can select the feed, which it did not list until now.
    // The library is saved last, with the feed in it.
    m_sidebarController->reloadData();
    m_sidebarController->selectObject(feed);
    VLLibraryManager::sharedManager().saveLibrary(nullptr);
}

void VLLibraryController::saveDocumentAs()
{
    const std::shared_ptr<VLFeed> feed = m_sidebarController->selectedFeed();
    if (!feed)
        return;
    auto *panel = new QFileDialog(this);
    // The dialog deletes itself on closing, so the callback below must read what it needs and take
    // the accessory out before that.
    panel->setAttribute(Qt::WA_DeleteOnClose);
    // The format chooser lives inside the dialog, which only Qt's own dialog allows.
    panel->setOption(QFileDialog::DontUseNativeDialog);
    panel->setAcceptMode(QFileDialog::AcceptSave);
    panel->setFileMode(QFileDialog::AnyFile);
    panel->setLabelText(QFileDialog::FileName, tr("Export As:"));
    panel->setLabelText(QFileDialog::Accept, tr("Export"));
    const QString lastDirectory = VLUserDefaults::standardUserDefaults().objectForKey(LastFileExportDirectoryKey).toString();
    if (!lastDirectory.isEmpty())
        panel->setDirectory(lastDirectory);
    if (!m_exportFeedAccessoryViewController)
        m_exportFeedAccessoryViewController = new VLExportFeedAccessoryViewController(this);
    VLExportFeedAccessoryViewController *accessory = m_exportFeedAccessoryViewController;
    // Qt's own dialog is laid out as a grid; the accessory goes in a new row below the last,
    // across all columns. This also makes the dialog its parent.
    if (auto *grid = qobject_cast<QGridLayout *>(panel->layout()))
        grid->addWidget(accessory, grid->rowCount(), 0, 1, grid->columnCount());
    // Shown explicitly because the previous export left it hidden. The dialog and the feed are set
    // each time, as the same accessory serves all exports.
    accessory->show();
    accessory->setSavePanel(panel);
    accessory->setFeed(feed);
    VLFileDialogSheet::open(panel, [this, panel, feed, accessory](bool accepted) {
        // The accessory is the window's, kept for the next export: it leaves the dialog before the dialog goes.
        accessory->setParent(this);
        accessory->hide();
        const QString path = panel->selectedFiles().value(0);
        // Drops the accessory's pointer to the dialog, which is about to be deleted.
        accessory->setSavePanel(nullptr);
        if (!accepted || path.isEmpty())
            return;
        // Remembered before writing, so the next export opens in this folder even if this one
        // fails.
        VLUserDefaults::standardUserDefaults().setObject(QFileInfo(path).absolutePath(), LastFileExportDirectoryKey);
        exportFeed(feed, path, accessory->exportFormat());
    });
}

void VLLibraryController::exportFeed(const std::shared_ptr<VLFeed> &feed, const QString &path, quint64 format)
{
    // Format 0 writes the feed's XML and 1 a self-contained feed. Any other value writes nothing
    // and fills in an error, so all failures end in the same alert.
    VLError error;
    bool written = false;
    if (format == 0)
        written = VLFeedXMLWriter::writeXMLToFile(*feed, path, &error);
    else if (format == 1)
        written = feed->writeSelfContainedFeedToURL(QUrl::fromLocalFile(path), &error);
    else
        error = VLError::withDescription(VLErrorDomain::Cocoa, 0, tr("This export format is not known."));
    if (!written)
        VLAlert(tr("The feed could not be saved."), error.localizedDescription(), {tr("OK")}).runModal();
}

// --- Importing files.

bool VLLibraryController::linkFilesAllowedForPaths(const QStringList &paths)
{
    // A feed document is always imported whole: it has nothing a link could stand for.
    return std::none_of(paths.cbegin(), paths.cend(), [](const QString &path) {
        // One feed document among the chosen files rules out links for the whole selection,
        // because the choice applies to all of them at once. An empty selection allows links.
        return VLUniformType::fileConformsToType(path, VLUniformType::FeedDocument);
    });
}

void VLLibraryController::panelSelectionDidChange(QFileDialog *panel)
{
    // Found by the object name that importFile gives it; the two strings must stay the same, or
    // the box no longer follows the selection.
    auto *linkFiles = panel->findChild<QCheckBox *>(QStringLiteral("linkFilesButton"));
    if (!linkFiles)
        return;
    const bool allowed = linkFilesAllowedForPaths(panel->selectedFiles());
    // Disabling alone would leave the mark set. Clearing it means that going back to linkable
    // files offers the box unchecked, and the user has to ask for links again.
    linkFiles->setEnabled(allowed);
    if (!allowed)
        linkFiles->setChecked(false);
}

void VLLibraryController::importFile()
{
    auto *panel = new QFileDialog(this);
    panel->setAttribute(Qt::WA_DeleteOnClose);
    // The link check box lives inside the dialog, which only Qt's own dialog allows.
    panel->setOption(QFileDialog::DontUseNativeDialog);
    panel->setFileMode(QFileDialog::ExistingFiles);
    panel->setLabelText(QFileDialog::Accept, tr("Import"));
    QStringList patterns;
    // Each type becomes a pattern and all of them share one filter: types a and b give "*.a *.b".
    for (const QString &type : VLFeed::importableTypes())
        patterns << QStringLiteral("*.") + type;
    panel->setNameFilter(tr("Feeds (%1)").arg(patterns.join(u' ')));
    auto *linkFiles = new QCheckBox(tr("Link to the files where they are instead of copying them"), panel);
    linkFiles->setObjectName(QStringLiteral("linkFilesButton"));
    if (auto *grid = qobject_cast<QGridLayout *>(panel->layout()))
        grid->addWidget(linkFiles, grid->rowCount(), 0, 1, grid->columnCount());
    connect(panel, &QFileDialog::currentChanged, panel, [this, panel] { panelSelectionDidChange(panel); });
    // A feed document is a folder: opening it chooses it rather than showing what is inside.
    connect(panel, &QFileDialog::directoryEntered, panel, [panel](const QString &directory) {
        // Entering /music/show.ext, if that is a feed document, moves the dialog back to /music
        // and selects show.ext there. Ordinary folders open as usual.
        if (!VLUniformType::fileConformsToType(directory, VLUniformType::FeedDocument))
            return;
        panel->setDirectory(QFileInfo(directory).absolutePath());
        panel->selectFile(QFileInfo(directory).fileName());
    });
    // Taken when the dialog opens, so the files go to the folder the user started from even if the
    // sidebar selection changes.
    const std::shared_ptr<VLFolder> folder = m_sidebarController->selectedFolder();
    VLFileDialogSheet::open(panel, [this, panel, linkFiles, folder](bool accepted) {
        if (!accepted) {
            reopenFirstRun(this);
            return;
        }
        const bool asLinks = linkFiles->isEnabled() && linkFiles->isChecked();
        QList<QUrl> urls;
        for (const QString &path : panel->selectedFiles())
            urls.append(QUrl::fromLocalFile(path));
        addAndSelectFeeds({}, urls, asLinks, folder);
    });
}

void VLLibraryController::importFiles(const QStringList &paths)
{
    const std::shared_ptr<VLLibrary> library = VLLibraryManager::sharedManager().library();
    if (!library)
        return;
    QList<std::shared_ptr<VLFeed>> known;
    QList<QUrl> urls;
    // Files the library already has are only selected, not imported again. The lookup uses the
    // absolute path, so a relative one finds the same feed.
    for (const QString &path : paths) {
        if (std::shared_ptr<VLFeed> feed = library->feedWithFilename(QFileInfo(path).absoluteFilePath()))
            known.append(std::move(feed));
        else
            urls.append(QUrl::fromLocalFile(path));
    }
    addAndSelectFeeds(known, urls, false, m_sidebarController->selectedFolder());
}

void VLLibraryController::addAndSelectFeeds(QList<std::shared_ptr<VLFeed>> feeds, const QList<QUrl> &urls,
                                            bool asLinks, const std::shared_ptr<VLFolder> &folder)
{
    const std::shared_ptr<VLLibrary> library = VLLibraryManager::sharedManager().library();
    // Without a library or a folder the files are skipped, but feeds that were already known can
    // still be selected below.
    if (library && folder && !urls.isEmpty())
        feeds += library->addURLs(urls, asLinks, folder, this);
    if (feeds.isEmpty())
        return;
    m_sidebarController->reloadData();
    // Known feeds stand before newly added ones, so when a list mixes both, a known feed gets the
    // selection.
    m_sidebarController->selectObject(feeds.first());
}

// --- Files that could not be added.

bool VLLibraryController::libraryEncounteredError(const VLError &error, const QString &importingFile,
                                                  bool moreComing)
{
    // A null error has no description of its own to show.
    const QString description = error.isNull() ? QString() : error.localizedDescription();
    const VLAlert alert{tr("The feed %1 could not be imported.").arg(QFileInfo(importingFile).fileName()),
                        description.isEmpty() ? tr("An unknown error occurred.") : description,
                        moreComing ? QStringList{tr("Continue"), tr("Cancel")} : QStringList{tr("OK")}};
    const int answer = alert.runModal();
    // Tells the caller whether to go on. While more files are coming, only Continue, button 0,
    // gives true; with nothing left there is only OK and the result is true.
    return !moreComing || answer == 0;
}
