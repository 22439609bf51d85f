/*
 * Supplies a one-row table pairing the release notes button with its selection path.
 */
#include "VLSparkleErrorController.h"

QList<VLErrorOutlet> VLSparkleErrorController::outlets() const
{
    static const QList<VLErrorOutlet> table{
        {QStringLiteral("releaseNotesButton"), QStringLiteral("selection.releaseNotesLink")},
    };
    return table;
}
