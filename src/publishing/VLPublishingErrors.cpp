/*
 * Defines the two error domain strings the header declares.
 */
#include "VLPublishingErrors.h"

const QString VLPublishingErrorDomain = QStringLiteral("VLPublishingErrorDomain");
const QString VLFileCopyOperationErrorDomain = QStringLiteral("VLFileCopyOperationErrorDomain");
