#pragma once

#include <QString>

#include <optional>

class VLServer;

// What the server editors check before a record may be used: per kind of record, its fields in a fixed
// order, the first missing or wrong one reported as an alert's message and informative text.
namespace VLServerValidation {

struct Failure
{
    QString messageText;
    QString informativeText;
    bool operator==(const Failure &) const = default;
};

// The first failing test for the record's class (FTP family, MobileMe, local folder, Amazon S3, WebDAV);
// none when every test passes or the class has no tests.
std::optional<Failure> firstFailure(const VLServer &server);

} // namespace VLServerValidation
