#pragma once

#include <QString>

// At start-up, tells the user that the previous run crashed, from the record VLExceptionHandler left.
class VLCrashReporter
{
public:
    // The https: address crash records may be sent to; empty by default, and then nothing is sent.
    static const QString CrashReportURLKey; // "VLCrashReportURL"

    // When a crash record is waiting: moves it into the log (so it is read once), offers to show the log
    // folder and, when an address is set, to send the record there. Sending finishes later, in the event
    // loop; its outcome is logged.
    static void checkForCrash();
};
