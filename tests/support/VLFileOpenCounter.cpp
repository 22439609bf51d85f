/*
 * Keeps the tallies that the open hooks feed. The hooks report each call to noteOpen() or
 * noteOpenAt(), which sort it into reads and writes by path if it lies below the folder given to
 * start(). The folder and the counts are shared by all threads under one mutex, while an atomic
 * flag turns counting on and off.
 */
#include "VLFileOpenCounter.h"

#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <mutex>

#include <fcntl.h>
#include <unistd.h>

// Defined beside the hooks: referring to it links them into every program that counts.
extern const bool vlFileOpenHooksLinked;

namespace {

// Tested before the mutex is taken, so that opens cost next to nothing while counting is off.
std::atomic<bool> openCounting{false};

struct OpenCounts
{
    std::mutex mutex;
    QByteArray folder;
    VLFileOpenCounter::Counts counts;
};

OpenCounts &openCounts()
{
    // Never destroyed: a thread may still open a file while the process exits.
    static OpenCounts *counts = new OpenCounts;
    return *counts;
}

} // namespace

void VLFileOpenCounter::start(const QString &folder)
{
    if (!vlFileOpenHooksLinked)
        return;
    OpenCounts &state = openCounts();
    std::lock_guard lock(state.mutex);
    // The slash ends the prefix at a folder name: with "/a/b/", the file "/a/bc/x" is not counted.
    state.folder = QFile::encodeName(folder) + '/';
    state.counts = {};
    openCounting = true;
}

VLFileOpenCounter::Counts VLFileOpenCounter::stop()
{
    openCounting = false;
    return counts();
}

VLFileOpenCounter::Counts VLFileOpenCounter::counts()
{
    OpenCounts &state = openCounts();
    std::lock_guard lock(state.mutex);
    return state.counts;
}

bool VLFileOpenCounter::flagsTakeMode(int flags)
{
    // O_TMPFILE contains the bit of O_DIRECTORY, so all its bits are compared; a plain directory
    // open would otherwise pass.
    return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE;
}

void VLFileOpenCounter::noteOpen(const char *path, int flags)
{
    if (!openCounting.load(std::memory_order_relaxed))
        return;
    // The program opens its files by absolute path; a relative one is none of them.
    if (!path || path[0] != '/')
        return;
    // Creating or truncating counts as a write even when the access mode is read-only.
    const bool writes = (flags & O_ACCMODE) != O_RDONLY || (flags & (O_CREAT | O_TRUNC));
    if (!writes && (flags & (O_DIRECTORY | O_PATH)))
        return;
    OpenCounts &state = openCounts();
    std::lock_guard lock(state.mutex);
    if (qstrncmp(path, state.folder.constData(), state.folder.size()) == 0)
        ++(writes ? state.counts.writes : state.counts.reads)[QFile::decodeName(path)];
}

void VLFileOpenCounter::noteOpenAt(int directory, const char *path, int flags)
{
    if (!openCounting.load(std::memory_order_relaxed) || !path || path[0] == '/' || directory == AT_FDCWD) {
        noteOpen(path, flags);
        return;
    }
    char folder[4096];
    const QByteArray link = "/proc/self/fd/" + QByteArray::number(directory);
    const ssize_t length = ::readlink(link.constData(), folder, sizeof folder);
    // readlink() adds no terminating zero and cuts long paths silently; a result that fills the
    // buffer may be cut and is dropped.
    if (length > 0 && size_t(length) < sizeof folder)
        noteOpen((QByteArray(folder, length) + '/' + path).constData(), flags);
}

int VLFileOpenCounter::writesOfFile(const Counts &counts, const QString &filePath)
{
    const QFileInfo file(filePath);
    const QString folder = file.absolutePath();
    // For "/d/a.txt" this is "/d/.a.txt.", which matches "/d/.a.txt.x7.tmp".
    const QString temporaryStart = folder + QStringLiteral("/.") + file.fileName() + QLatin1Char('.');
    int writes = counts.writes.value(file.absoluteFilePath()) + counts.writes.value(folder);
    for (auto written = counts.writes.cbegin(); written != counts.writes.cend(); ++written) {
        if (written.key().startsWith(temporaryStart) && written.key().endsWith(QLatin1String(".tmp")))
            writes += written.value();
    }
    return writes;
}
