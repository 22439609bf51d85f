#pragma once

#include <cstdint>

// Counts the file system look-ups by path that the process makes while counting is on, from any library:
// the counter sits in front of the C library's own functions, and the calls go on as before. Existence
// checks (QFileInfo::exists, which asks access) are counted apart from every other look-up (the stat
// family: file kinds, link tests, path resolution).
namespace VLFileCheckCounter {

struct Counts
{
    std::int64_t existenceChecks = 0;
    std::int64_t lookups = 0;
};

void start();
// Stops counting and answers what was counted since start.
Counts stop();

} // namespace VLFileCheckCounter
