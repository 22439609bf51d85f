/*
 * Feeds a local file to an upload and fails the read when the file can no longer supply the bytes
 * counted at opening. open() has to come first, since it fixes the size that readData works
 * towards.
 */
#include "VLUploadFileDevice.h"

#include <QCoreApplication>

VLUploadFileDevice::VLUploadFileDevice(const QString &path) : m_file(path) {}

bool VLUploadFileDevice::open(OpenMode mode)
{
    if (!m_file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return false;
    m_size = m_file.size();
    return QIODevice::open(mode | QIODevice::Unbuffered);
}

bool VLUploadFileDevice::seek(qint64 position)
{
    return QIODevice::seek(position) && m_file.seek(position);
}

qint64 VLUploadFileDevice::readData(char *data, qint64 maximum)
{
    // Reading stops at the size taken by open(): with 100 bytes counted and 100 read this gives 0,
    // even if the file has grown to 120.
    const qint64 wanted = qMin(maximum, m_size - m_file.pos());
    if (wanted <= 0)
        return 0;
    const qint64 count = m_file.read(data, wanted);
    if (count <= 0) {
        setErrorString(QCoreApplication::translate("VLWebDAVConnection",
                                                   "The file became shorter while it was being uploaded."));
        return -1;
    }
    return count;
}
