#pragma once

#include <QHash>
#include <QString>

// Counts the files this process opens below one folder while counting is on, by path, whatever library
// opens them: the counter sits in front of the C library's open functions, and the calls go on as before.
// A read is an open for reading only that asks for no directory; a write is any open that may change or
// make a file (a temporary file opened in a folder counts for the folder). Another process's opens are
// never seen.
namespace VLFileOpenCounter {

struct Counts
{
    QHash<QString, int> reads;
    QHash<QString, int> writes;
};

// Starts counting the opens below the folder (an absolute path).
void start(const QString &folder);
// Stops counting and answers the opens since start.
Counts stop();
// The opens so far, counting on.
Counts counts();
// How often the file was written: opened itself, or replaced through a hidden temporary file beside it
// (".<name>.<random>.tmp") or a temporary file opened in its folder.
int writesOfFile(const Counts &counts, const QString &filePath);

// For the hooks: whether open's flags carry a mode argument, and the note of one open (by openat: a
// relative path is taken in the directory the descriptor stands for).
bool flagsTakeMode(int flags);
void noteOpen(const char *path, int flags);
void noteOpenAt(int directory, const char *path, int flags);

} // namespace VLFileOpenCounter
