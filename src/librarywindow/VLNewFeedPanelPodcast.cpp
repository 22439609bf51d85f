/*
 * Connects the podcast and appcast controls to the settings objects that the new feed is later
 * made from, and supplies completions for the text fields. Handlers change the iTunes attributes
 * or Sparkle settings first and then refresh the controls from them, so the objects and not the
 * widgets hold the state. Artwork comes either from a file, held as an upload, or from a web
 * address; the file chooser and the artwork well lead to the same method for files.
 */
#include "VLNewFeedPanel.h"

#include "VLNewFeedCategoryMenu.h"

#include "controls/VLAutoCompleteField.h"
#include "controls/VLOpenPanel.h"
#include "controls/VLUploadImageView.h"
#include "editors/VLImageMenuRules.h"
#include "feedxml/VLSparkleSettings.h"
#include "feedxml/VLiTunesChannelAttributes.h"
#include "feedxml/VLiTunesOwner.h"
#include "platform/VLAddressBook.h"
#include "platform/VLAlert.h"
#include "platform/VLUserDefaults.h"
#include "publishing/VLiTunesImageUpload.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>

namespace {

// Looks at the path alone, so a query after it does not matter. The suffix is what follows the
// last dot: cover.final.PNG passes, while cover.jpeg is refused.
bool hasImageExtension(const QUrl &url)
{
    const QString extension = QFileInfo(url.path()).suffix();
    return extension.compare(QLatin1String("png"), Qt::CaseInsensitive) == 0 ||
           extension.compare(QLatin1String("jpg"), Qt::CaseInsensitive) == 0;
}

// Skips blanks and exact repeats; the comparison is case-sensitive.
void appendIfSet(QStringList &list, const QString &value)
{
    if (!value.isEmpty() && !list.contains(value))
        list.append(value);
}

} // namespace

// --- Category menu.

void VLNewFeedPanel::updateCategoriesPopUp()
{
    // The entries are added on the first call only; later calls just move the selection.
    if (m_categoryPopup->count() == 0) {
        for (const VLNewFeedCategoryMenu::Entry &entry : VLNewFeedCategoryMenu::entries()) {
            // Four spaces for each level, so level 2 is indented by eight. Only the shown text is
            // padded; the value stored beside it is what findData searches below.
            const QString indent(entry.indentationLevel * 4, QLatin1Char(' '));
            m_categoryPopup->addItem(indent + entry.title, entry.value);
            if (entry.separatorAfter)
                m_categoryPopup->insertSeparator(m_categoryPopup->count());
        }
    }
    const QString selected = VLNewFeedCategoryMenu::selectedValue(*m_iTunesAttributes);
    if (selected.isEmpty()) {
        m_categoryPopup->setCurrentIndex(0);
        return;
    }
    const int index = m_categoryPopup->findData(selected);
    // A category that the menu does not list leaves the present selection alone.
    if (index >= 0)
        m_categoryPopup->setCurrentIndex(index);
}

void VLNewFeedPanel::chooseCategory(const QString &value)
{
    m_iTunesAttributes->setCategories(VLNewFeedCategoryMenu::categoriesForValue(value));
    updateCategoriesPopUp();
}

// --- Artwork.

int VLNewFeedPanel::imageSizeMode() const
{
    return m_imageSizeMode;
}

// Gives the first error the upload reports. An empty error means that there is no upload, that it
// is valid, or that its report holds no VLError.
VLError VLNewFeedPanel::imageUploadError() const
{
    const std::shared_ptr<VLiTunesImageUpload> &upload = m_iTunesAttributes->imageUpload();
    if (!upload)
        return {};
    VLValidationErrors errors;
    if (upload->isValid(errors))
        return {};
    for (const QVariant &value : std::as_const(errors)) {
        if (value.canConvert<VLError>())
            return value.value<VLError>();
    }
    return {};
}

void VLNewFeedPanel::showArtwork()
{
    const QUrl url = m_iTunesAttributes->imageURL();
    // A local file's URL is not a web address, so the field stays empty for it.
    m_imageURLField->setText(url.isLocalFile() ? QString() : url.toString());
    // Setting the same URL again is avoided. The second test covers a well that still holds a
    // picture though both URLs are empty, which has to be cleared.
    if (url != m_artworkView->imageURL() || (url.isEmpty() && !m_artworkView->image().isNull()))
        m_artworkView->setImageURL(url);
}

void VLNewFeedPanel::uploadImageViewDidAcceptFile(VLUploadImageView *, const QString &path)
{
    uploadImageViewDidAcceptFile(path);
}

void VLNewFeedPanel::uploadImageViewDidRemoveImage(VLUploadImageView *)
{
    uploadImageViewDidRemoveImage();
}

void VLNewFeedPanel::uploadImageViewDidAcceptFile(const QString &path)
{
    const auto upload = VLImageUpload::imageUploadForFile<VLiTunesImageUpload>(path);
    upload->setImageSizeMode(imageSizeMode());
    m_iTunesAttributes->setImageUpload(upload);
    showArtwork();
}

// Switches the artwork to a web address. The upload is dropped before the extension is tested, so
// a refused address also ends the use of a chosen file. An empty URL skips the test and clears the
// address.
void VLNewFeedPanel::uploadImageViewDidChooseURL(const QUrl &url)
{
    m_imageSizeMode = VLImageUpload::ScaledToFit;
    showFieldValues();
    m_iTunesAttributes->setImageUpload(nullptr);
    if (!url.isEmpty() && !hasImageExtension(url)) {
        VLAlert(tr("Image URL does not have a \"jpg\" or \"png\" extension."),
                tr("Enter a valid URL to a JPG or PNG image and try again."), {tr("OK")})
            .runModal();
        // Puts the field back to the stored address after the refusal.
        showArtwork();
        return;
    }
    m_iTunesAttributes->setImageURL(url);
    showArtwork();
}

void VLNewFeedPanel::uploadImageViewDidRemoveImage()
{
    // Either source may be in use, so both are cleared before the well is redrawn.
    m_iTunesAttributes->setImageUpload(nullptr);
    m_iTunesAttributes->setImageURL({});
    showArtwork();
}

void VLNewFeedPanel::menuNeedsUpdate(QMenu *menu)
{
    // Actions are recognised by object name, and others in the menu are left untouched.
    for (QAction *action : menu->actions()) {
        if (action->objectName() == QLatin1String("openImageURL"))
            action->setChecked(m_iTunesAttributes->isOnlineImage());
        else if (action->objectName() == QLatin1String("chooseImage"))
            action->setChecked(m_iTunesAttributes->isImageUpload());
    }
}

void VLNewFeedPanel::chooseImage()
{
    VLOpenPanel::chooseFile(VLImageMenuRules::imageChooserRequest(this), [this](const QString &path) {
        // An empty path means that no file was chosen, and the present artwork stays.
        if (!path.isEmpty())
            uploadImageViewDidAcceptFile(path);
    });
}

void VLNewFeedPanel::openImageURL()
{
    // The address is typed into the artwork's own field, holding the present web address.
    showArtwork();
    m_imageURLField->setFocus();
    // With the old address selected, typing replaces it.
    m_imageURLField->selectAll();
}

// --- Appcast settings.

void VLNewFeedPanel::chooseSparkleFrameworkVersion(int version)
{
    m_sparkleSettings->setFrameworkVersion(version);
    // The version decides this setting and overrides an earlier choice: 2 turns EdDSA signatures
    // off, 3 turns them on.
    m_sparkleSettings->setAutomaticallyGenerateEdDSASignatures(version > 2);
    showFieldValues();
}

void VLNewFeedPanel::choosePrivateDSASignatureFile()
{
    VLOpenPanel::Request request;
    request.window = this;
    request.prompt = tr("Choose");
    const QFileInfo present(m_sparkleSettings->privateDSAKeyFilePath());
    // The chooser opens beside the present key only if that file still exists; otherwise the
    // request keeps its default folder.
    if (!present.filePath().isEmpty() && present.exists())
        request.startFolder = present.absolutePath();
    VLOpenPanel::chooseFile(request, [this](const QString &path) {
        if (path.isEmpty())
            return;
        m_sparkleSettings->setPrivateDSAKeyFilePath(path);
        showFieldValues();
    });
}

// --- Completions.

bool VLNewFeedPanel::fieldShouldAutoComplete(VLAutoCompleteField *)
{
    // One preference governs all fields, so the field itself is not looked at.
    return VLUserDefaults::standardUserDefaults().boolForKey(QStringLiteral("VLAutoCompleteFields"));
}

// Chooses suggestions by the field's key; an unknown key gets an empty list. Address book matches
// depend on the typed text, but the names and link taken from the sheet are offered whatever was
// typed. Without an address book only those remain.
QStringList VLNewFeedPanel::completionsForField(VLAutoCompleteField *field)
{
    const QString key = field->autoCompleteKey();
    const QString typed = field->text();
    QStringList completions;
    if (key == QLatin1String("iTunesAttributes.author")) {
        if (m_addressBook)
            completions = m_addressBook->namesMatchingPartialString(typed);
        // Author and owner name suggest each other, and a name the address book already supplied
        // is not listed twice.
        appendIfSet(completions, m_iTunesAttributes->owner()->name());
    } else if (key == QLatin1String("iTunesAttributes.owner.name")) {
        if (m_addressBook)
            completions = m_addressBook->namesMatchingPartialString(typed);
        appendIfSet(completions, m_iTunesAttributes->author());
    } else if (key == QLatin1String("iTunesAttributes.owner.email")) {
        if (m_addressBook)
            completions = m_addressBook->emailAddressesMatchingPartialString(typed);
    } else if (key == QLatin1String("iTunesAttributes.imageURL")) {
        if (!m_link.isEmpty())
            completions.append(m_link.toString());
    }
    return completions;
}
