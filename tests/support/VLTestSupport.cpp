/*
 * Gives tests temporary files, event-loop waits, runs of Python and xmllint, and small builders
 * for parsed XML and upload dictionaries. The external programs run synchronously with a limit of
 * 30 seconds, and the calling thread's event loop does not run meanwhile. Several helpers report
 * trouble as a non-fatal GoogleTest failure and still return, so a caller may get an empty or
 * partial result.
 */
#include "VLTestSupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QProcess>
#include <QUuid>

#include <gtest/gtest.h>

namespace VLTest {

QString makeTemporaryFolder()
{
    // main() sets this variable after creating the private root, so the helper must not be called
    // before that, for example from a static initialiser.
    const QString root = qEnvironmentVariable("VELMOR_TEST_ROOT");
    const QString path = root + QStringLiteral("/tmp/") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    QDir().mkpath(path);
    return path;
}

QString writeFile(const QString &folder, const QString &name, const QByteArray &bytes)
{
    const QString path = folder + u'/' + name;
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    return path;
}

bool waitUntil(const std::function<bool()> &predicate, std::chrono::milliseconds timeout)
{
    QDeadlineTimer deadline(timeout);
    // The predicate is tested before the deadline, so it runs at least once even with a zero
    // timeout, and once more after the last round of events.
    while (!predicate()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

void spinEventLoop(std::chrono::milliseconds duration)
{
    QDeadlineTimer deadline(duration);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

QByteArray runPython(const QString &script, const QStringList &arguments)
{
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral("-c"), script} + arguments);
    if (!python.waitForFinished(30000) || python.exitStatus() != QProcess::NormalExit ||
        python.exitCode() != 0)
        ADD_FAILURE() << "python3 failed: " << python.readAllStandardError().toStdString();
    // Also reached after a failure, with whatever the script had printed by then.
    return python.readAllStandardOutput();
}

QByteArray runKeyedArchivePython(const QString &script, const QStringList &arguments)
{
    const QString supportFolder = QFileInfo(QStringLiteral(__FILE__)).absolutePath();
    // The support folder travels as the last argument and is popped before the script runs. With
    // the argument "a.plist", sys.argv starts as ["-c", "a.plist", folder] and the script sees
    // ["-c", "a.plist"].
    return runPython(QStringLiteral("import sys\nsys.path.insert(0, sys.argv.pop())\n") + script,
                     arguments + QStringList{supportFolder});
}

QJsonObject readPropertyListWithPython(const QString &path)
{
    // Output that is not valid JSON, as after a failed run, yields an empty object.
    return QJsonDocument::fromJson(
               runPython(QStringLiteral("import json,plistlib,sys\n"
                                        "print(json.dumps(plistlib.load(open(sys.argv[1],'rb')),"
                                        " default=str))"),
                         {path}))
        .object();
}

QString xmllintComplaint(const QString &path)
{
    QProcess xmllint;
    xmllint.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), QStringLiteral("--nonet"), path});
    if (!xmllint.waitForFinished(30000) || xmllint.exitStatus() != QProcess::NormalExit)
        return QStringLiteral("xmllint did not run");
    if (xmllint.exitCode() != 0)
        return QStringLiteral("xmllint exit code %1: %2")
            .arg(xmllint.exitCode())
            .arg(QString::fromUtf8(xmllint.readAllStandardError()));
    return {};
}

QString testProgramPath()
{
    return QCoreApplication::applicationFilePath();
}

ParsedXML parsedXML(const QByteArray &xml)
{
    ParsedXML parsed;
    VLError error;
    parsed.document = VLXMLDocument::documentWithData(xml, &error);
    // EXPECT_TRUE does not leave the function, so the root is read only after a second check; on
    // failure the caller gets an empty document.
    EXPECT_TRUE(parsed.document) << error.toString().toStdString();
    if (parsed.document)
        parsed.root = parsed.document->rootElement();
    return parsed;
}

VLUploadDictionaryPointer uploadDictionary(const QString &localFilename, const QString &serverFilePath)
{
    auto dictionary = std::make_shared<VLUploadDictionary>();
    dictionary->localFilename = localFilename;
    dictionary->serverFilePath = serverFilePath;
    return dictionary;
}

} // namespace VLTest
