/*
 * Hashes a file piece by piece into one reused buffer and returns the Base64 digest with the byte
 * count it covers.
 */
#include "VLAmazonS3ContentMD5.h"

#include <QCryptographicHash>
#include <QFile>

namespace {
constexpr qint64 ContentMD5ReadSize = qint64(4) << 20;
}

VLAmazonS3ContentMD5::Result VLAmazonS3ContentMD5::generateMD5SumForFile(const QString &path,
                                                                       const std::function<bool()> &shouldStop)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return {};
    QCryptographicHash hash(QCryptographicHash::Md5);
    QByteArray buffer(ContentMD5ReadSize, Qt::Uninitialized);
    qint64 length = 0;
    for (;;) {
        // Asked before the first read too, so a stop requested early costs no file access beyond
        // the open.
        if (shouldStop && shouldStop())
            return {};
        const qint64 read = file.read(buffer.data(), buffer.size());
        if (read < 0)
            return {};
        if (read == 0)
            break;
        hash.addData(QByteArrayView(buffer.constData(), read));
        length += read;
    }
    // An empty file gets here with length 0 and a non-empty digest, so failure shows in
    // contentMD5, not in length.
    return {hash.result().toBase64(), length};
}
