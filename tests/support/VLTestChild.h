#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// Routines that a test program runs as a second process ("<program> --child NAME ARGS...").
namespace VLTest {

using ChildRoutine = std::function<int(const QStringList &arguments)>;

// Registers a routine at static-initialisation time; answers true so it can initialise a static.
bool registerChild(const char *name, ChildRoutine routine);

// Runs the named routine; 127 when none has that name.
int runChild(const QString &name, const QStringList &arguments);

} // namespace VLTest

#define VL_TEST_CHILD(name, routine)                                                                         \
    static const bool vlTestChildRegistered_##name = ::VLTest::registerChild(#name, routine)
