/*
 * Supplies a fixed table, built on the first call, that pairs each signature button's name with
 * its selection path.
 */
#include "VLSparkleEnclosureErrorController.h"

QList<VLErrorOutlet> VLSparkleEnclosureErrorController::outlets() const
{
    static const QList<VLErrorOutlet> table{
        {QStringLiteral("DSASignatureButton"), QStringLiteral("selection.DSASignature")},
        {QStringLiteral("edDSASignatureButton"), QStringLiteral("selection.edDSASignature")},
    };
    return table;
}
