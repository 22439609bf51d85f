/*
 * Ties two button names to the same key path, "selection.localFilename"; the static table is built
 * once, on the first call.
 */
#include "VLEnclosureUploadErrorController.h"

QList<VLErrorOutlet> VLEnclosureUploadErrorController::outlets() const
{
    static const QList<VLErrorOutlet> table{
        {QStringLiteral("genericLocalFilenameButton"), QStringLiteral("selection.localFilename")},
        {QStringLiteral("mediaLocalFilenameButton"), QStringLiteral("selection.localFilename")},
    };
    return table;
}
