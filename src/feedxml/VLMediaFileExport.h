#pragma once

#include "platform/VLError.h"

#include <QString>

#include <functional>
#include <memory>

class QTimer;
class VLMediaExportJob;
class VLMediaFile;

// One save of a media file's tags into a copy of the file that replaces it once complete. The copy is an
// exclusively created hidden file in the file's own folder (so the final rename is atomic), with the
// file's permission bits; it is removed on every path but a failed replacement, which keeps it and names
// it in the error. The background form runs the writer on a worker thread, reports progress every half
// second and ends with exactly one delegate call, all on the main thread.
class VLMediaFileExport : public std::enable_shared_from_this<VLMediaFileExport>
{
public:
    // Writes the new file into the job's temporary file, on whatever thread runs it.
    using Writer = std::function<bool(VLMediaExportJob &job, VLError *error)>;

    ~VLMediaFileExport();

    // Prepares and starts the save for the media file's save delegate, who hears the start at once when
    // it is prepared and otherwise the error, soon after.
    static std::shared_ptr<VLMediaFileExport> start(VLMediaFile &mediaFile, Writer writer);
    // Runs the whole save in the calling thread.
    static bool runSynchronously(const QString &path, const Writer &writer, VLError *error);

    // The save stops and ends with the cancel call.
    void cancel();
    // The media file is going away: the save stops, cleans up, and calls nothing.
    void abandon();

private:
    VLMediaFileExport(VLMediaFile &mediaFile, std::shared_ptr<VLMediaExportJob> job);

    static std::shared_ptr<VLMediaExportJob> prepareJob(const QString &path, VLError *error);
    static bool replaceFile(const VLMediaExportJob &job, VLError *error);
    void run(Writer writer);
    void updateProgress();
    void finish(bool written, const VLError &writeError);

    VLMediaFile *m_mediaFile;
    std::shared_ptr<VLMediaExportJob> m_job;
    std::unique_ptr<QTimer> m_progressTimer;
};
