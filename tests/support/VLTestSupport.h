#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include "platform/VLXML.h"
#include "publishing/VLUploadDictionary.h"

#include <chrono>
#include <functional>
#include <optional>

// Helpers shared by every test program.
namespace VLTest {

// A fresh folder below the test program's private temporary root; removed when the program ends.
QString makeTemporaryFolder();

// Runs the main event loop until the predicate holds or the timeout passes; answers the predicate.
bool waitUntil(const std::function<bool()> &predicate,
               std::chrono::milliseconds timeout = std::chrono::seconds(10));

// Runs the main event loop for the given time.
void spinEventLoop(std::chrono::milliseconds duration);

// Runs Debian's Python (the one that has plistlib) on a script; answers its standard output. A run that
// does not end with exit code 0 fails the current test.
QByteArray runPython(const QString &script, const QStringList &arguments = {});

// runPython with tests/support on Python's path, so the script can build archives with keyed_archive.py
// ("from keyed_archive import Obj, URL, Raw, write"). sys.argv holds the arguments only.
QByteArray runKeyedArchivePython(const QString &script, const QStringList &arguments = {});

// A property-list file as Python's plistlib reads it, as JSON; dates and data become strings, and markers
// ("$VLNULL$") stay as they are stored.
QJsonObject readPropertyListWithPython(const QString &path);

// What "xmllint --noout --nonet" says of the file: empty when it finds it well-formed, else its complaint.
QString xmllintComplaint(const QString &path);

// Writes the bytes to a new or emptied file of the folder; answers its path. A file that does not open
// fails the current test.
QString writeFile(const QString &folder, const QString &name, const QByteArray &bytes);

// Path of the running test program, so a test can start it again as a second process.
QString testProgramPath();

// A parsed document and its root element, which lives as long as the document.
struct ParsedXML
{
    std::optional<VLXMLDocument> document;
    VLXMLElement root;
};
// The document of the data; a parse error fails the calling test.
ParsedXML parsedXML(const QByteArray &xml);

// An upload of the local file to the path on the server, as a connection is handed one.
VLUploadDictionaryPointer uploadDictionary(const QString &localFilename, const QString &serverFilePath);

} // namespace VLTest
