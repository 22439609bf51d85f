#pragma once

#include "platform/VLError.h"

#include <QString>

#include <atomic>

// What a media file's writer sees of a save under way, on its worker thread: the file to read, the
// temporary copy to write, a fraction done that the main thread polls, and whether to stop.
class VLMediaExportJob
{
public:
    VLMediaExportJob(QString sourcePath, QString temporaryPath);

    const QString &sourcePath() const { return m_sourcePath; }
    const QString &temporaryPath() const { return m_temporaryPath; }

    double progress() const { return m_progress.load(); }
    void setProgress(double fraction) { m_progress.store(fraction); }
    bool isCancelled() const { return m_cancelled.load(); }
    void cancel() { m_cancelled.store(true); }

    // Copies the source's bytes over the temporary file, the progress following the bytes copied. NO with
    // the error when reading or writing fails (a full disk), and NO without one when cancelled.
    bool copySourceToTemporaryFile(VLError *error);

private:
    const QString m_sourcePath;
    const QString m_temporaryPath;
    std::atomic<double> m_progress{0.0};
    std::atomic<bool> m_cancelled{false};
};
