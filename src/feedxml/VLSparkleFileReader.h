#pragma once

#include "platform/VLError.h"

#include <QString>

#include <functional>
#include <vector>

#include <sys/stat.h>

// A local file read from start to end in chunks, once or more, for the enclosure signatures: nothing holds
// the whole file, and a file changed between two passes is noticed. Runs on any thread.
class VLSparkleFileReader
{
public:
    // Takes each chunk in order; answering NO ends the pass.
    using Consumer = std::function<bool(const unsigned char *bytes, size_t size)>;

    explicit VLSparkleFileReader(const QString &path);
    ~VLSparkleFileReader();
    VLSparkleFileReader(const VLSparkleFileReader &) = delete;
    VLSparkleFileReader &operator=(const VLSparkleFileReader &) = delete;

    // Opens the file; NO with the file system's error when it cannot be opened or is no regular file.
    bool open(VLError *error);
    // The size when opened.
    qint64 size() const { return qint64(m_opened.st_size); }
    // Reads from the current place to the end; NO with the file system's error when a read fails, and NO
    // without one when the consumer ended the pass.
    bool readPass(VLError *error, const Consumer &consumer);
    // Back to the start for the next pass.
    bool rewind(VLError *error);
    // Whether every pass read as many bytes as the file had when opened, and the file still is what was
    // opened: same size, same modification and change times.
    bool isUnchanged() const;

private:
    VLError fileError(int errnum) const;

    QString m_path;
    int m_descriptor = -1;
    struct stat m_opened = {};
    std::vector<unsigned char> m_buffer;
    bool m_passesMatch = true;
};
