#pragma once

#include <QFile>
#include <QIODevice>

// A local file as the body of an upload: read in large pieces, and failing, instead of ending early, when
// the file turns out shorter than the size the request announced (another program truncated it meanwhile).
class VLUploadFileDevice : public QIODevice
{
public:
    explicit VLUploadFileDevice(const QString &path);

    // Opens the file read-only and takes its size as the size to send.
    bool open(OpenMode mode) override;
    bool isSequential() const override { return false; }
    qint64 size() const override { return m_size; }
    bool seek(qint64 position) override;

protected:
    qint64 readData(char *data, qint64 maximum) override;
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QFile m_file;
    qint64 m_size = 0;
};
