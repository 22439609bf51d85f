#pragma once

#include "VLError.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <string_view>

// Replaces a file in one step, so that a reader (or a crash) sees the old file or the new one, never a part.
//
// The bytes go unbuffered to a hidden file beside the target, ".<name>.<random>.tmp", made only where no
// entry stands (a link there is never followed); it is flushed to disk, given the target's mode and renamed
// over the target, and the folder is flushed so that the rename outlives a crash too. A target that is a
// link is replaced where the link leads. Until commit() nothing changes at the target; a failure, or an
// end without commit(), removes the hidden file and leaves the old one whole.
class VLAtomicFileWriter
{
public:
    // Where a write stands; the stage hook hears each one.
    enum class Stage {
        WillCreateTemporary,
        DidWriteTemporary,
        DidSyncTemporary,
        DidReplaceTarget,
    };
    // Called with the stage and the target path, on the writing thread. For tests that stop a writer at a
    // chosen point; none is set in the program.
    using StageHook = std::function<void(Stage stage, const QString &targetPath)>;

    explicit VLAtomicFileWriter(const QString &targetPath);
    ~VLAtomicFileWriter();
    VLAtomicFileWriter(const VLAtomicFileWriter &) = delete;
    VLAtomicFileWriter &operator=(const VLAtomicFileWriter &) = delete;

    // Makes the hidden file. On failure errno holds the cause, also for the other operations.
    bool open(VLError *error);
    // Writes all of the bytes; a write the file system takes only in part (a full disk, a file-size
    // limit) fails.
    bool write(const char *data, qint64 size, VLError *error);
    // Flushes the file and puts it in the target's place.
    bool commit(VLError *error);
    // Removes the hidden file; the target stays as it was.
    void discard();

    // The whole write in one call.
    static bool writeData(const QByteArray &data, const QString &targetPath, VLError *error);

    // Whether the name is that of the hidden file of an unfinished write.
    static bool isTemporaryFileName(std::string_view name);
    static bool isTemporaryFileName(const QString &name);

    static void setStageHook(StageHook hook);

private:
    bool fail(int errnum, VLError *error);
    void reachStage(Stage stage) const;

    QString m_targetPath;
    QByteArray m_folderPath;
    QByteArray m_targetName;
    QByteArray m_temporaryName;
    int m_folderDescriptor = -1;
    int m_fileDescriptor = -1;
};
