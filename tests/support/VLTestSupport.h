#pragma once

#include <QString>

#include <chrono>
#include <functional>

// Helpers shared by every test program.
namespace VLTest {

// A fresh folder below the test program's private temporary root; removed when the program ends.
QString makeTemporaryFolder();

// Runs the main event loop until the predicate holds or the timeout passes; answers the predicate.
bool waitUntil(const std::function<bool()> &predicate,
               std::chrono::milliseconds timeout = std::chrono::seconds(10));

// Runs the main event loop for the given time.
void spinEventLoop(std::chrono::milliseconds duration);

// Path of the running test program, so a test can start it again as a second process.
QString testProgramPath();

} // namespace VLTest
