/*
 * Checks how log messages are put together and where they go: placeholders are filled from a list
 * of arguments, and a logged line reaches both an active capture and the log file.
 */
#include "platform/VLLog.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

// A placeholder without an argument becomes "(null)", a surplus argument is dropped, and "%%"
// yields one percent sign without using up an argument.
TEST(VLLog, FillsPlaceholdersInOrder)
{
    struct Case
    {
        const char *format;
        QStringList arguments;
        const char *expected;
    } cases[] = {
        {"Couldn't read changed library data file %@: %@",
         {"/a/b", "gone"},
         "Couldn't read changed library data file /a/b: gone"},
        {"%ld of %lu items, 100%%", {"3", "7"}, "3 of 7 items, 100%"},
        {"missing %@", {}, "missing (null)"},
        {"no placeholder", {"ignored"}, "no placeholder"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(VLLog::format(QString::fromUtf8(c.format), c.arguments), QString::fromUtf8(c.expected));
}

TEST(VLLog, CaptureSeesLinesAndTheLogFileKeepsThem)
{
    // Must exist before the call to log(), or the line is not captured.
    VLLogCapture capture;
    VLLog::log("Error in presentedItemDidChange: %@",
               VLError::withDescription(QStringLiteral("D"), 1, QStringLiteral("Broken")));
    EXPECT_EQ(capture.lines(), QStringList{QStringLiteral("Error in presentedItemDidChange: Broken")});

    QFile file(qEnvironmentVariable("XDG_STATE_HOME") + QStringLiteral("/Velmor/Velmor.log"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("Error in presentedItemDidChange: Broken"));
}
