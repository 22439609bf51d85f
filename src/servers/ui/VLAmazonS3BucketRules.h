#pragma once

#include "platform/VLError.h"

#include <QList>
#include <QString>
#include <QVariantMap>

// The rules the bucket panels decide by, without a window.
namespace VLAmazonS3BucketRules {

inline const QString NewS3BucketPanelErrorDomain = QStringLiteral("VLNewS3BucketPanelErrorDomain");

// Whether a new bucket may be made with the name. NO with the reason in messageText (and as a 10001 error
// of the new-bucket panel's domain) for a name S3 refuses; YES with nameIsValid NO and no message for a name
// of up to two characters, which may still grow into a valid one. Capitals pass: S3 itself judges them.
bool validateDefaultBucketName(const QString &name, bool *nameIsValid, QString *messageText, VLError *error);

// Whether an existing bucket may be chosen: its name can be addressed only in lower case.
bool isChoosableBucketName(const QString &name);

// The index of the first bucket whose "name" equals the name exactly; -1 when none does or the name is empty.
qsizetype indexOfBucketNamed(const QList<QVariantMap> &buckets, const QString &name);

} // namespace VLAmazonS3BucketRules
