#pragma once

#include <QString>

// Leaves a short crash record (what ended the program, when, which build) in the log folder when the
// program dies of a fatal signal, an uncaught exception or a Qt fatal message; the next start finds it
// (VLCrashReporter). The process still ends as it would have: the signal is raised again, the previous
// terminate and message handlers run.
class VLExceptionHandler
{
public:
    // Installs the handlers once; later calls do nothing. Call it after the log folder exists.
    static void install();

    // "Velmor Crash Record.txt" in the log folder.
    static QString crashRecordPath();
};
