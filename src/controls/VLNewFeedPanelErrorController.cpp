/*
 * Tells the base class which error each warning button of the new-feed panel follows. Title, link
 * and description each have two buttons, one named standard and one named iTunes, on the same key
 * path, so both of a pair follow the same error. The remaining buttons have a key path of their
 * own.
 */
#include "VLNewFeedPanelErrorController.h"

QList<VLErrorOutlet> VLNewFeedPanelErrorController::outlets() const
{
    // Names and key paths are plain strings the compiler cannot check, so a renamed button or
    // property must be changed here too.
    static const QList<VLErrorOutlet> table{
        {QStringLiteral("standardTitleButton"), QStringLiteral("selection.title")},
        {QStringLiteral("iTunesTitleButton"), QStringLiteral("selection.title")},
        {QStringLiteral("standardLinkButton"), QStringLiteral("selection.link")},
        {QStringLiteral("iTunesLinkButton"), QStringLiteral("selection.link")},
        {QStringLiteral("standardDescriptionButton"), QStringLiteral("selection.descriptionText")},
        {QStringLiteral("iTunesDescriptionButton"), QStringLiteral("selection.descriptionText")},
        {QStringLiteral("iTunesCategoriesButton"), QStringLiteral("selection.iTunesCategories")},
        {QStringLiteral("iTunesOwnerNameButton"), QStringLiteral("selection.iTunesOwnerName")},
        {QStringLiteral("iTunesOwnerEmailButton"), QStringLiteral("selection.iTunesOwnerEmail")},
        {QStringLiteral("iTunesArtworkButton"), QStringLiteral("selection.iTunesImageURL")},
        {QStringLiteral("sparklePrivateDSAFileButton"), QStringLiteral("selection.SparklePrivateDSAFile")},
        {QStringLiteral("filenameButton"), QStringLiteral("selection.filename")},
    };
    return table;
}
