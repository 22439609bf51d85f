#pragma once

#include "platform/VLError.h"

#include <QString>

#include <functional>

class VLSparkleEdDSAKey;

// The Ed25519 signature of RFC 8032 over a file, made with an expanded private key (section 5.1.6 from step
// 2 on). The file is read twice in chunks, never held whole; a file that changes between the two passes is
// an error rather than a signature of neither content. Runs on any thread.
class VLSparkleEdDSASigner
{
public:
    // "VLSparkleEdDSASignerErrorDomain": 10001, the file changed while it was read; 10002, cancelled.
    static const QString ErrorDomain;
    enum ErrorCode : qint64 { FileChangedError = 10001, CancelledError = 10002 };

    // Told of the bytes read so far over both passes (twice the file's size in all); answering NO cancels.
    using Progress = std::function<bool(qint64 done, qint64 total)>;

    // The 64-byte signature in base64 (88 characters, no line break); none with the error: the file
    // system's for a file that cannot be read (a directory included), or one of this class.
    static QString signatureForFile(const QString &path, const VLSparkleEdDSAKey &key, VLError *error,
                                    const Progress &progress = {});
};
