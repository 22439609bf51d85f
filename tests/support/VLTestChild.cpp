/*
 * Maps names to routines, so that a program started as a child can find its part.
 */
#include "VLTestChild.h"

#include <QHash>

namespace VLTest {

namespace {

QHash<QString, ChildRoutine> &routines()
{
    // Built on first use, so registrations from other source files work in whatever order statics
    // are initialised.
    static QHash<QString, ChildRoutine> table;
    return table;
}

} // namespace

bool registerChild(const char *name, ChildRoutine routine)
{
    routines().insert(QString::fromLatin1(name), std::move(routine));
    return true;
}

int runChild(const QString &name, const QStringList &arguments)
{
    const auto it = routines().constFind(name);
    return it == routines().constEnd() ? 127 : (*it)(arguments);
}

} // namespace VLTest
