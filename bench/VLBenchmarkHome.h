#pragma once

#include <QString>
#include <QTemporaryDir>

// The benchmarks' own home: HOME and the XDG folders move into a temporary folder before the library code
// first reads them, so no run touches the real user's settings or library. An alert would wait for an
// answer that never comes; every alert gets NoAnswer, which never rebuilds a library. One for the whole
// process, shared by every benchmark that uses the library.
class VLBenchmarkHome
{
public:
    static const VLBenchmarkHome &sharedHome();

    bool isValid() const { return m_root.isValid(); }
    // Where the benchmarks write their libraries.
    QString librariesFolder() const { return m_root.filePath(QStringLiteral("Libraries")); }

private:
    VLBenchmarkHome();

    QTemporaryDir m_root;
};
