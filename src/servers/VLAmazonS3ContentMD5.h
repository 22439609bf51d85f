#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

// The Content-MD5 value of a file (Base64 of its MD5 digest), read in large pieces through ordinary reads:
// a file that shrinks while it is read ends the read early instead of faulting as a mapping would.
class VLAmazonS3ContentMD5
{
public:
    struct Result
    {
        // Empty when the file could not be read, or the read was stopped.
        QByteArray contentMD5;
        // The bytes the digest covers.
        qint64 length = 0;
    };

    // Blocks while it reads: call it off the main thread for anything large. shouldStop, asked between
    // pieces, ends the read early with no value.
    static Result generateMD5SumForFile(const QString &path, const std::function<bool()> &shouldStop = {});
};
