/*
 * Checks the entries of the New Feed sheet and reports the first problem found, or nothing when
 * they pass. validateStep is the entry point: it picks the checks for the template and runs them
 * in order, stopping at the first failure. Each failure pairs an error to show with a key naming
 * the entry at fault. Only the Sparkle key file and file name checks look at the disk.
 */
#include "VLNewFeedValidation.h"

#include "VLNewFeedSteps.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {

// Uses the panel's translation context, so these messages are translated together with the sheet's
// own texts.
QString validationTr(const char *text)
{
    return QCoreApplication::translate("VLNewFeedPanel", text);
}

// Translates both texts itself, so callers pass the untranslated literals.
VLNewFeedFailure failure(const char *description, const char *failureReason, const QString &key)
{
    return {VLError::withDescription(VLNewFeedValidation::ErrorDomain, VLNewFeedValidation::ErrorCode,
                                     validationTr(description), validationTr(failureReason)),
            key};
}

bool hasImageExtension(const QString &path)
{
    const QString extension = QFileInfo(path).suffix();
    return extension.compare(QLatin1String("jpg"), Qt::CaseInsensitive) == 0 ||
           extension.compare(QLatin1String("png"), Qt::CaseInsensitive) == 0;
}

} // namespace

namespace VLNewFeedValidation {

// The checks follow the order of the fields in the form, so the user is led from top to bottom.
std::optional<VLNewFeedFailure> validateStandardFeedStep(const VLNewFeedEntries &entries)
{
    if (entries.title.isEmpty())
        return failure("No Feed Title is specified.", "Enter a name for this feed and try again.",
                       QStringLiteral("title"));
    if (entries.link.isEmpty())
        return failure("No Web Site is specified.",
                       "Enter the URL of the web site where this feed can be found and try again.",
                       QStringLiteral("link"));
    if (entries.descriptionText.isEmpty())
        return failure("No Description is specified.", "Enter a description of this feed and try again.",
                       QStringLiteral("descriptionText"));
    return std::nullopt;
}

std::optional<VLNewFeedFailure> validateSparkleSettings(const VLNewFeedEntries &entries)
{
    // Without automatic DSA signing the key file is not needed, so a path left over in the field
    // is ignored.
    if (!entries.automaticallyGenerateDSASignatures)
        return std::nullopt;
    const char *reason = "Choose the private DSA signature file name for the feed.";
    if (entries.privateDSAKeyFilePath.isEmpty())
        return failure("Private DSA Signature file is empty.", reason, QStringLiteral("SparklePrivateDSAFile"));
    if (!QFileInfo::exists(entries.privateDSAKeyFilePath))
        return failure("Private DSA Signature file doesn't exist.", reason,
                       QStringLiteral("SparklePrivateDSAFile"));
    return std::nullopt;
}

std::optional<VLNewFeedFailure> validateiTunesPodcastStep(const VLNewFeedEntries &entries)
{
    if (entries.title.isEmpty())
        return failure("No Podcast Title is specified.", "Enter a name for this podcast.", QStringLiteral("title"));
    if (entries.link.isEmpty())
        return failure("No Web Site is specified.", "Enter the URL of the web site where this podcast can be found.",
                       QStringLiteral("link"));
    if (entries.descriptionText.isEmpty())
        return failure("No Description is specified.", "Enter a description of this podcast.",
                       QStringLiteral("descriptionText"));
    if (!entries.hasCategory)
        return failure("No category chosen.", "Choose a category.", QStringLiteral("iTunesCategories"));
    // The owner is optional, but name and email go together: both empty passes, one alone fails.
    // The key names the missing half, not the one that was entered.
    if (!entries.ownerName.isEmpty() && entries.ownerEmail.isEmpty())
        return failure("No Owner Email entered.",
                       "When an Owner Name is entered you must also enter the owner's email address.",
                       QStringLiteral("iTunesOwnerEmail"));
    if (entries.ownerName.isEmpty() && !entries.ownerEmail.isEmpty())
        return failure("No Owner Name entered.",
                       "When an Owner Email is entered you must also enter the owner's name.",
                       QStringLiteral("iTunesOwnerName"));
    if (!entries.ownerEmail.isEmpty()) {
        const qsizetype at = entries.ownerEmail.indexOf(QLatin1Char('@'));
        // Needs at least one character on each side of the first @. indexOf gives -1 when there is
        // none, which at <= 0 also catches; "a@" fails because 1 is the last index, and "a@b"
        // passes.
        if (at <= 0 || at == entries.ownerEmail.size() - 1)
            return failure("Owner Email is not a valid email address.", "Enter a valid email address for the owner.",
                           QStringLiteral("iTunesOwnerEmail"));
    }
    if (entries.imageURL.isEmpty())
        return failure("No Podcast artwork provided.", "Add some artwork for your podcast.",
                       QStringLiteral("iTunesImageURL"));
    return validateArtwork(entries.imageURL, entries.imageUploadError);
}

// A local file is judged only by its upload error, since the address rules apply to images already
// on the web.
std::optional<VLNewFeedFailure> validateArtwork(const QUrl &imageURL, const VLError &imageUploadError)
{
    const QString key = QStringLiteral("iTunesImageURL");
    if (imageURL.isLocalFile()) {
        if (imageUploadError.isNull())
            return std::nullopt;
        return VLNewFeedFailure{imageUploadError, key};
    }
    // Unlike the other checks this one does not return at the first problem: a length failure
    // found further down replaces an extension or scheme failure.
    std::optional<VLNewFeedFailure> result;
    // The encoded form is what is measured, so a space counts as the three characters of %20.
    const QString address = imageURL.toString(QUrl::FullyEncoded);
    if (!hasImageExtension(address))
        result = failure("Podcast Image is not a JPEG or PNG image.",
                         "Enter the URL for an image ending in \".png\" or \".jpg\" or remove the contents of the "
                         "Image field.",
                         key);
    else if (!imageURL.scheme().startsWith(QLatin1String("http")))
        result = failure("Podcast Image URL is not a http URL.",
                         "The Podcast image URL must be a http:// or https:// URL.", key);
    if (address.size() > MaximumImageURLLength) {
        const QString reason = validationTr("The Podcast Image field can contain a maximum of %1 characters but the "
                                            "current length of this field is %2 characters.")
                                   .arg(MaximumImageURLLength)
                                   .arg(address.size());
        result = VLNewFeedFailure{VLError::withDescription(ErrorDomain, ErrorCode,
                                                           validationTr("Podcast Image URL is too long."), reason),
                                  key};
    }
    return result;
}

std::optional<VLNewFeedFailure> validateFilename(const VLNewFeedEntries &entries)
{
    const QString key = QStringLiteral("filename");
    if (entries.filename.isEmpty())
        return failure("No file name is specified.", "Enter a file name for the feed on your computer.", key);
    // exists() follows links and is false for a link whose target is gone, so isSymLink() is
    // needed to keep such a name from being taken as free.
    if (QFileInfo(entries.filePath).exists() || QFileInfo(entries.filePath).isSymLink()) {
        const QString reason =
            validationTr("A file with the name \"%1\" already exists in this location. Choose another name.")
                .arg(QFileInfo(entries.filename).fileName());
        return VLNewFeedFailure{VLError::withDescription(ErrorDomain, ErrorCode,
                                                         validationTr("A file with that name already exists."), reason),
                                key};
    }
    return std::nullopt;
}

// entries is a copy, so changes made to it here do not reach the caller's object. prepareFilename
// may be empty, in which case the file name is checked as given.
std::optional<VLNewFeedFailure> validateStep(const VLTemplate *itemTemplate, VLNewFeedEntries entries,
                                             const VLNewFeedFilenamePreparation &prepareFilename)
{
    // Kept in a lambda so that the preparation runs only once the checks before it have passed.
    const auto checkFilename = [&] {
        if (prepareFilename)
            prepareFilename(entries);
        return validateFilename(entries);
    };
    const bool appcast = VLNewFeedSteps::showsSparkleSettings(itemTemplate);
    std::optional<VLNewFeedFailure> result;
    // The two branches order the last checks differently. With both the key file and the file name
    // missing, a podcast that is also an appcast reports the key file first, and a plain appcast
    // reports the file name first.
    if (VLNewFeedSteps::showsPodcastSections(itemTemplate)) {
        result = validateiTunesPodcastStep(entries);
        if (!result && appcast)
            result = validateSparkleSettings(entries);
        if (!result)
            result = checkFilename();
    } else {
        result = validateStandardFeedStep(entries);
        if (!result)
            result = checkFilename();
        if (!result && appcast)
            result = validateSparkleSettings(entries);
    }
    return result;
}

} // namespace VLNewFeedValidation
