#pragma once

#include <QString>

// The percent-encodings of S3 request signing: the string as UTF-8, every byte outside the allowed set
// written as "%" and two upper-case hexadecimal digits.
namespace VLAmazonS3Encoding {

// For a query name or value: A-Z, a-z, 0-9, "-", ".", "_" and "~" stay; a "/" becomes %2F.
QString amazonS3QueryEncodedString(const QString &string);
// For a URI path: the same, and "/" stays.
QString amazonS3PathEncodedString(const QString &string);

} // namespace VLAmazonS3Encoding
