#pragma once

#include "platform/VLError.h"

#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class VLTemplate;

// What the New Feed sheet holds when Create is pressed.
struct VLNewFeedEntries
{
    QString title;
    QUrl link;
    QString descriptionText;

    bool hasCategory = false;
    QString ownerName;
    QString ownerEmail;
    // Empty without artwork; a file for an image upload.
    QUrl imageURL;
    // The first complaint of the image upload's own check; null when it has none or there is no upload.
    VLError imageUploadError;

    bool automaticallyGenerateDSASignatures = false;
    QString privateDSAKeyFilePath;

    QString filename;
    QString filePath;
};

// The first thing wrong with the entries: the error (domain "VLNewFeedPanel", code 10001) and the key of
// the field it belongs to, empty for an error no field shows.
struct VLNewFeedFailure
{
    VLError error;
    QString key;
};

// The checks of the New Feed sheet's information steps, each stopping at its first failure.
namespace VLNewFeedValidation {

inline const QString ErrorDomain = QStringLiteral("VLNewFeedPanel");
constexpr qint64 ErrorCode = 10001;
constexpr qsizetype MaximumImageURLLength = 255;

std::optional<VLNewFeedFailure> validateStandardFeedStep(const VLNewFeedEntries &entries);
// The appcast settings alone.
std::optional<VLNewFeedFailure> validateSparkleSettings(const VLNewFeedEntries &entries);
// The podcast checks, artwork included, without the file name.
std::optional<VLNewFeedFailure> validateiTunesPodcastStep(const VLNewFeedEntries &entries);
std::optional<VLNewFeedFailure> validateArtwork(const QUrl &imageURL, const VLError &imageUploadError);
// The file name's own part of the check: one is given and nothing is at the path yet.
std::optional<VLNewFeedFailure> validateFilename(const VLNewFeedEntries &entries);

// Every check of the information step for the template, in order: a podcast template runs the podcast
// checks, then the appcast settings' when it has both extensions, then the file name; any other the
// standard checks, the file name, then the appcast settings' when it is an appcast. Just before the file
// name is checked, prepareFilename (when given) may settle the file name and path.
using VLNewFeedFilenamePreparation = std::function<void(VLNewFeedEntries &entries)>;
std::optional<VLNewFeedFailure> validateStep(const VLTemplate *itemTemplate, VLNewFeedEntries entries,
                                             const VLNewFeedFilenamePreparation &prepareFilename = {});

} // namespace VLNewFeedValidation
