/*
 * Takes what the sheet holds through checking, writing the XML file and adding the feed to the
 * selected folder, and keeps the location popup in step with the chosen place. Validation works on
 * a snapshot of the fields and may stop to ask for a folder, which changes both the sheet and the
 * snapshot. Creation then reads the members directly, without validating the fields again. The
 * place is held in two members, a flag for the custom location and the folder's path; the path
 * outlives a switch back to the library so that it can be offered again.
 */
#include "VLNewFeedPanel.h"

#include "VLNewFeedFilename.h"
#include "VLNewFeedSteps.h"

#include "controls/VLFileDialogSheet.h"
#include "controls/VLNewFeedPanelErrorController.h"
#include "feedxml/VLFeedXMLWriter.h"
#include "feedxml/VLSparkleSettings.h"
#include "feedxml/VLiTunesChannelAttributes.h"
#include "feedxml/VLiTunesOwner.h"
#include "model/VLFeed.h"
#include "model/VLFeedAttributes.h"
#include "model/VLFolder.h"
#include "model/VLLibraryObject.h"
#include "model/VLStringFileNames.h"
#include "model/VLTemplate.h"
#include "platform/VLAlert.h"
#include "publishing/VLiTunesImageUpload.h"

#include <QComboBox>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QStandardPaths>

#include <cerrno>
#include <unistd.h>

// The podcast attributes, their owner and the appcast settings are read whatever the template is,
// so they must exist even for a standard feed.
VLNewFeedEntries VLNewFeedPanel::entries() const
{
    VLNewFeedEntries entries;
    entries.title = m_title;
    entries.link = m_link;
    entries.descriptionText = m_descriptionText;
    entries.hasCategory = !m_iTunesAttributes->categories().isEmpty();
    entries.ownerName = m_iTunesAttributes->owner()->name();
    entries.ownerEmail = m_iTunesAttributes->owner()->email();
    entries.imageURL = m_iTunesAttributes->imageURL();
    entries.imageUploadError = imageUploadError();
    entries.automaticallyGenerateDSASignatures = m_sparkleSettings->automaticallyGenerateDSASignatures();
    entries.privateDSAKeyFilePath = m_sparkleSettings->privateDSAKeyFilePath();
    entries.filename = m_filename;
    entries.filePath = filePath();
    return entries;
}

bool VLNewFeedPanel::validateCurrentStep()
{
    // A name being typed counts as given.
    if (m_filenameField->hasFocus())
        setFilename(m_filenameField->text());
    // The callback lets the validator ask for a missing folder in the middle of its checks and go
    // on with the new path.
    const std::optional<VLNewFeedFailure> failure = VLNewFeedValidation::validateStep(
        m_selectedTemplate.get(), entries(), [this](VLNewFeedEntries &entries) { askForCustomLocation(entries); });
    // A failure without a key belongs to no field, so it appears only in the alert.
    if (failure && !failure->key.isEmpty())
        VLValidation::addError(m_errors, failure->key, failure->error);
    // Runs on success too, and before the alert blocks, so the error controller is up to date
    // while the message is being read.
    m_errorController->refresh();
    if (!failure)
        return true;
    VLAlert(failure->error.localizedDescription(), failure->error.localizedFailureReason(), {tr("OK")}).runModal();
    return false;
}

// Acts only when a custom location is wanted but no folder is known. It ends with either a folder
// or the flag turned off, so the check goes on with a place that is settled.
void VLNewFeedPanel::askForCustomLocation(VLNewFeedEntries &entries)
{
    if (!m_useCustomLocation || !m_customLocation.isEmpty())
        return;
    auto *panel = new QFileDialog(this);
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->setWindowTitle(tr("Choose Feed Location"));
    panel->setFileMode(QFileDialog::Directory);
    panel->setOption(QFileDialog::ShowDirsOnly);
    panel->setLabelText(QFileDialog::Accept, tr("Choose"));
    bool answered = false;
    bool chosen = false;
    QString folder;
    // The check goes on with the answer, so the dialog is answered before this returns.
    QEventLoop loop;
    // The handler writes to locals by reference, so this function has to stay on the stack until
    // it has run.
    VLFileDialogSheet::open(panel, [&](bool accepted) {
        answered = true;
        chosen = accepted && !panel->selectedFiles().isEmpty();
        if (chosen)
            folder = panel->selectedFiles().first();
        loop.quit();
    });
    // If the handler ran inside open, its quit came before the loop started and had no effect;
    // exec would then wait for an answer already given.
    if (!answered)
        loop.exec();
    // Cancelling the dialog falls back to the library instead of stopping the check.
    if (chosen)
        m_customLocation = folder;
    else
        m_useCustomLocation = false;
    // The snapshot was taken before the question, so its path still reflects the old place.
    entries.filePath = filePath();
}

// Builds the feed in memory, writes its file, links the file if it lies elsewhere, and only then
// hands the feed to the folder. The steps that can fail come first, so a false return leaves
// m_newFeed and the folder's list of feeds as they were.
bool VLNewFeedPanel::createFeed(VLError *error)
{
    // Tested first because the link's directory and the final addFeed both dereference the folder.
    if (!m_selectedFolder) {
        VLError::set(error, VLError::withDescription(VLNewFeedValidation::ErrorDomain, VLNewFeedValidation::ErrorCode,
                                                     tr("No library folder is open to receive the feed.")));
        return false;
    }
    const std::shared_ptr<VLFeed> feed = VLLibraryObject::create<VLFeed>();
    // The record is written whole when the feed is placed; until then it has no folder to be saved in.
    VLFeedAttributes &record = *feed->feedAttributes();
    record.setIsBeingUpdated(true);
    feed->setTitle(m_title);
    feed->setDescriptionText(m_descriptionText);
    feed->setLink(m_link);
    record.setItemTemplate(m_selectedTemplate);
    if (VLNewFeedSteps::showsPodcastSections(m_selectedTemplate.get())) {
        if (const std::shared_ptr<VLiTunesImageUpload> &upload = m_iTunesAttributes->imageUpload())
            upload->setImageSizeMode(imageSizeMode());
        // The next line replaces the feed's own attributes, so its podcast type is carried over
        // first or it would be lost.
        m_iTunesAttributes->setPodcastType(feed->iTunesAttributes()->podcastType());
        feed->setITunesAttributes(m_iTunesAttributes->copy());
    }
    if (VLNewFeedSteps::showsSparkleSettings(m_selectedTemplate.get()))
        record.setSparkleSettings(m_sparkleSettings->copy());

    const QString path = filePath();
    if (!VLFeedXMLWriter::writeXMLToFile(*feed, path, error))
        return false;
    // For a custom location this name may change below; otherwise the feed keeps the name of the
    // written file.
    QString name = QFileInfo(path).fileName();
    if (m_useCustomLocation && !m_customLocation.isEmpty()) {
        // The file stays where it was written; the library folder holds a link to it.
        const QString directory = m_selectedFolder->absoluteFilename();
        // Only the link gets the unique name. If the folder already holds a news.xml, the link is
        // called something else while the file it points to remains news.xml.
        name = VLString::makeFilenameUniqueInDirectory(name, directory);
        // The target must be absolute, since a relative one would be resolved from the folder that
        // holds the link.
        const QString target = QFileInfo(path).absoluteFilePath();
        const QString link = QDir(directory).filePath(name);
        // symlink returns 0 on success and fails on an existing name instead of replacing it.
        if (::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()) != 0) {
            VLError::set(error, VLError::fromErrno(errno, tr("The link to \"%1\" couldn't be created.")
                                                              .arg(QFileInfo(path).fileName())));
            return false;
        }
    }
    m_newFeed = feed;
    feed->setFilenameWithoutRename(name);
    record.setIsBeingUpdated(false);
    m_selectedFolder->addFeed(feed);
    endWith(Created);
    return true;
}

// --- File name and location.

void VLNewFeedPanel::updateLocationPopup()
{
    // Rebuilds the popup from the two location members. With a remembered folder the rows are
    // library 0, folder 1, separator 2 and Choose 3; without one, Choose is row 2.
    m_locationPopup->clear();
    m_locationPopup->addItem(tr("Velmor Library"));
    // The action's name sits one role above Qt::UserRole, because addItem stores the folder's path
    // in Qt::UserRole itself.
    m_locationPopup->setItemData(0, QStringLiteral("storeFeedInVelmorLibrary"), Qt::UserRole + 1);
    int customIndex = -1;
    if (!m_customLocation.isEmpty()) {
        customIndex = m_locationPopup->count();
        m_locationPopup->addItem(QDir(m_customLocation).dirName(), m_customLocation);
        m_locationPopup->setItemData(customIndex, QStringLiteral("chooseCustomLocation"), Qt::UserRole + 1);
        m_locationPopup->setItemData(customIndex, m_customLocation, Qt::ToolTipRole);
    }
    m_locationPopup->insertSeparator(m_locationPopup->count());
    m_locationPopup->addItem(tr("Choose..."));
    m_locationPopup->setItemData(m_locationPopup->count() - 1, QStringLiteral("chooseFeedLocation"), Qt::UserRole + 1);
    // Falls back to the library row when the flag is set but no folder is known.
    m_locationPopup->setCurrentIndex(m_useCustomLocation && customIndex >= 0 ? customIndex : 0);
    // Each rebuild connects again, so without this one pick would run its action once for every
    // earlier rebuild.
    disconnect(m_locationPopup, &QComboBox::activated, this, nullptr);
    connect(m_locationPopup, &QComboBox::activated, this, [this](int index) {
        const QString action = m_locationPopup->itemData(index, Qt::UserRole + 1).toString();
        if (action == QLatin1String("storeFeedInVelmorLibrary"))
            storeFeedInVelmorLibrary();
        else if (action == QLatin1String("chooseCustomLocation"))
            chooseCustomLocation();
        else if (action == QLatin1String("chooseFeedLocation"))
            chooseFeedLocation();
    });
}

void VLNewFeedPanel::storeFeedInVelmorLibrary()
{
    m_useCustomLocation = false;
    updateLocationPopup();
}

// Returns to the remembered folder; with none remembered the feed stays in the library.
void VLNewFeedPanel::chooseCustomLocation()
{
    m_useCustomLocation = !m_customLocation.isEmpty();
    updateLocationPopup();
}

void VLNewFeedPanel::chooseFeedLocation()
{
    // The dialog is prefilled from m_filename, so a name still being typed is taken over first.
    if (m_filenameField->hasFocus())
        setFilename(m_filenameField->text());
    auto *panel = new QFileDialog(this);
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->setWindowTitle(tr("Choose Location of Feed"));
    panel->setAcceptMode(QFileDialog::AcceptSave);
    panel->setFileMode(QFileDialog::AnyFile);
    panel->setLabelText(QFileDialog::Accept, tr("Choose"));
    panel->setNameFilter(tr("Feeds (*.xml)"));
    panel->setDefaultSuffix(QStringLiteral("xml"));
    // The save dialog asks about an existing file itself; Create refuses one in any case.
    panel->selectFile(m_filename);
    VLFileDialogSheet::open(panel, [this, panel](bool accepted) {
        const QString path = panel->selectedFiles().value(0);
        if (accepted && !path.isEmpty()) {
            // One answer sets both place and name: picking /feeds/news.xml gives the location
            // /feeds and passes news.xml to setFilename.
            m_useCustomLocation = true;
            m_customLocation = QFileInfo(path).absolutePath();
            setFilename(QFileInfo(path).fileName());
            showFieldValues();
        }
        // Needed after a cancel as well, since the popup still shows the Choose row the user
        // picked.
        updateLocationPopup();
    });
}
