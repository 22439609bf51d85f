/*
 * Checks how a computer gets its identity, keeps it between runs, and is described by a device
 * record in the library. The identity lives in "Device.plist" below the folder named by
 * XDG_DATA_HOME, which the fixture replaces for each test, so a stored identity stays within its
 * test. Input files are made with Python's plistlib or from raw bytes, so reading is tested on
 * files that the program did not write itself. A child process of the same test program inherits
 * the environment and shows what is still known after a restart.
 */
#include "VLTestChild.h"
#include "VLTestSupport.h"

#include "model/VLLibrary.h"
#include "model/VLLibraryDevice.h"
#include "model/VLLibraryManager.h"
#include "model/VLStringText.h"
#include "platform/VLLog.h"
#include "platform/VLPropertyList.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSysInfo>

#include <gtest/gtest.h>

#include <cstdio>

namespace {

// A well-formed UUID in upper case for a computer other than this one. The same digits in lower
// case are among the refused identifiers further down, so the letter case matters.
const QString OtherIdentifier = QStringLiteral("6F1C2B3A-0D4E-4F50-8A61-B7C8D9E0F1A2");

// A file that cannot be opened gives an empty array, just as an empty file does. Tests that
// compare two readings therefore also check the contents, or they would pass with the file missing
// both times.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// ASSERT_TRUE returns from the function it stands in, so it needs a void function. It ends this
// helper but not the calling test, which runs on with the failure recorded.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    // Opening a file for writing does not make its parent folders, and a fresh data folder has no
    // Settings folder yet.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The file is flushed and closed when it goes out of scope, so the bytes are in place by the
    // time the caller asks for the identity.
    file.write(bytes);
}

// Writes the dictionary as another installation would, in the binary or the XML form.
void writeWithPlistlib(const QString &path, const QJsonObject &dictionary, bool binary = true)
{
    QDir().mkpath(QFileInfo(path).path());
    // The dictionary travels to Python as compact JSON in the second argument, so it can hold what
    // both JSON and a property list can express, here strings and integers. The path is the first
    // argument and the third chooses the form, "1" for binary and anything else for XML.
    VLTest::runPython(QStringLiteral("import json,plistlib,sys\n"
                                     "plistlib.dump(json.loads(sys.argv[2]), open(sys.argv[1],'wb'),"
                                     " fmt=plistlib.FMT_BINARY if sys.argv[3]=='1' else plistlib.FMT_XML)"),
                      {path, QString::fromUtf8(QJsonDocument(dictionary).toJson(QJsonDocument::Compact)),
                       binary ? QStringLiteral("1") : QStringLiteral("0")});
}

// Callers compare the whole list, so an unexpected key fails a test just as a missing one does.
QStringList sortedKeys(const QJsonObject &object)
{
    QStringList keys = object.keys();
    keys.sort();
    return keys;
}

// This process's identifier, printed twice: once as it is made, once as the next record sees it.
int printDeviceIdentifier(const QStringList &)
{
    // The static function is asked first, in a process that has not needed an identity before; the
    // record must then agree with it. A UUID contains no space, so one space is enough to separate
    // the two for the parent.
    const QString first = VLLibraryDevice::currentDeviceIdentifier();
    const QString second = VLLibraryDevice::currentDevice()->deviceIdentifier();
    std::printf("%s %s\n", qPrintable(first), qPrintable(second));
    return 0;
}
// The name registered here must stay the same as the string passed after "--child" below.
VL_TEST_CHILD(printDeviceIdentifier, printDeviceIdentifier);

QStringList identifiersOfAnotherProcess()
{
    QProcess child;
    // No environment is set on the child, so it inherits this process's, including the
    // XDG_DATA_HOME that the fixture has put there, and looks for "Device.plist" in the same
    // folder.
    child.start(VLTest::testProgramPath(),
                {QStringLiteral("--child"), QStringLiteral("printDeviceIdentifier")});
    // EXPECT is used because ASSERT cannot stand in a function that returns a value. A child that
    // hangs fails here after 30 seconds.
    EXPECT_TRUE(child.waitForFinished(30000));
    EXPECT_EQ(child.exitCode(), 0);
    // Trimming drops the newline that printf added. Empty output splits into one empty string, not
    // into an empty list, so check the size before using the second entry.
    return QString::fromUtf8(child.readAllStandardOutput()).trimmed().split(QLatin1Char(' '));
}

// Each test gets an application-support folder of its own, so its Settings folder starts without
// "Device.plist" and its library package is empty. The previous folder comes back afterwards.
class VLLibraryDeviceTest : public ::testing::Test
{
protected:
    void SetUp() override { useFreshDataFolder(); }
    void TearDown() override { qputenv("XDG_DATA_HOME", m_savedDataHome); }

    void useFreshDataFolder() { qputenv("XDG_DATA_HOME", VLTest::makeTemporaryFolder().toLocal8Bit()); }

    // Read from the environment at each call, so the answer follows useFreshDataFolder(). A path
    // kept from before such a call still names the old folder.
    static QString applicationSupportFolder()
    {
        return qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/Velmor");
    }
    static QString deviceSettingsPath()
    {
        return applicationSupportFolder() + QStringLiteral("/Settings/Device.plist");
    }

    // Builds a record in memory without touching a file. The identifier is passed on unchecked,
    // because some tests need a record whose identifier is empty or malformed.
    static std::shared_ptr<VLLibraryDevice> device(const QString &identifier, const QString &name)
    {
        auto device = VLLibraryObject::create<VLLibraryDevice>();
        device->setDeviceIdentifier(identifier);
        device->setDeviceName(name);
        return device;
    }

private:
    // Initialized when the fixture object is constructed, which is before SetUp() changes the
    // variable, so it holds the value from before the test.
    QByteArray m_savedDataHome = qgetenv("XDG_DATA_HOME");
};

} // namespace

// Two records are asked for one after the other. They must differ as objects and in their own
// library identifier, yet agree on the identifier and name of the device.
TEST_F(VLLibraryDeviceTest, CurrentDeviceIsANewRecordOfOneLastingIdentity)
{
    const auto first = VLLibraryDevice::currentDevice();
    const auto second = VLLibraryDevice::currentDevice();

    EXPECT_NE(first, second);
    EXPECT_NE(first->libraryObjectIdentifier(), second->libraryObjectIdentifier());
    EXPECT_TRUE(VLString::isUUIDString(first->deviceIdentifier())) << first->deviceIdentifier().toStdString();
    EXPECT_EQ(second->deviceIdentifier(), first->deviceIdentifier());
    EXPECT_EQ(first->deviceName(), QSysInfo::machineHostName());
    EXPECT_EQ(second->deviceName(), first->deviceName());
    EXPECT_TRUE(first->isCurrentDevice());
    EXPECT_TRUE(second->isCurrentDevice());

    // "Device.plist" is a binary property list holding the identifier alone...
    const QByteArray stored = fileBytes(deviceSettingsPath());
    // "bplist00" is the header of a binary property list; an XML one would begin with markup. The
    // check also rules out a missing file, for which the bytes would be empty.
    EXPECT_TRUE(stored.startsWith("bplist00"));
    const QJsonObject settings = VLTest::readPropertyListWithPython(deviceSettingsPath());
    EXPECT_EQ(sortedKeys(settings), QStringList{QStringLiteral("identifier")});
    EXPECT_EQ(settings.value(QStringLiteral("identifier")).toString(), first->deviceIdentifier());

    // ...from which the next run of the program knows this computer again, without rewriting it.
    EXPECT_EQ(identifiersOfAnotherProcess(), QStringList(2, first->deviceIdentifier()));
    EXPECT_EQ(fileBytes(deviceSettingsPath()), stored);
}

// The file is compared byte for byte after it has been read. In the XML round this would catch a
// conversion to the binary form, which changes the file although the identifier stays the same.
TEST_F(VLLibraryDeviceTest, DevicePlistOfAnotherInstallationIsReadAndKept)
{
    for (const bool binary : {true, false}) {
        useFreshDataFolder();
        writeWithPlistlib(deviceSettingsPath(), {{QStringLiteral("identifier"), OtherIdentifier}}, binary);
        const QByteArray written = fileBytes(deviceSettingsPath());

        EXPECT_EQ(VLLibraryDevice::currentDevice()->deviceIdentifier(), OtherIdentifier) << binary;
        EXPECT_EQ(fileBytes(deviceSettingsPath()), written) << binary;
    }
}

// The cases fail at different stages: the bytes do not parse, the top level is no dictionary, the
// key is missing, or the value has the wrong form or type. All must end alike, with a usable
// identity that is also on disk.
TEST_F(VLLibraryDeviceTest, UnusableDevicePlistIsReplacedByANewIdentity)
{
    const struct
    {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"not a property list", "garbage"},
        {"empty", ""},
        {"an array", "<plist><array><string>6F1C2B3A-0D4E-4F50-8A61-B7C8D9E0F1A2</string></array></plist>"},
        {"no identifier", "<plist><dict><key>name</key><string>x</string></dict></plist>"},
        {"a path as identifier", "<plist><dict><key>identifier</key><string>../x</string></dict></plist>"},
        {"lower case",
         "<plist><dict><key>identifier</key><string>6f1c2b3a-0d4e-4f50-8a61-b7c8d9e0f1a2</string>"
         "</dict></plist>"},
        {"a number", "<plist><dict><key>identifier</key><integer>7</integer></dict></plist>"},
    };
    for (const auto &c : cases) {
        // Each case gets a folder of its own, so none meets the valid file that an earlier case
        // has left behind.
        useFreshDataFolder();
        writeBytes(deviceSettingsPath(), c.bytes);

        const QString identifier = VLLibraryDevice::currentDevice()->deviceIdentifier();
        EXPECT_TRUE(VLString::isUUIDString(identifier)) << c.name << ": " << identifier.toStdString();
        // Reading the file back shows that the new identity was stored. An identity held in memory
        // alone would pass the check above and be lost with the process.
        EXPECT_EQ(VLTest::readPropertyListWithPython(deviceSettingsPath())
                      .value(QStringLiteral("identifier"))
                      .toString(),
                  identifier)
            << c.name;
    }
}

TEST_F(VLLibraryDeviceTest, UnwritableSettingsFolderGivesOneIdentityPerProcess)
{
    // A regular file where the Settings folder belongs: nothing can be made below it, even by root.
    writeBytes(applicationSupportFolder() + QStringLiteral("/Settings"), "in the way");
    // The capture must begin before the identity is first asked for, since that is when the failed
    // write is expected to be logged.
    VLLogCapture log;

    const auto device = VLLibraryDevice::currentDevice();
    const QString identifier = device->deviceIdentifier();
    EXPECT_TRUE(VLString::isUUIDString(identifier));
    EXPECT_EQ(VLLibraryDevice::currentDevice()->deviceIdentifier(), identifier);
    EXPECT_EQ(VLLibraryDevice::currentDeviceIdentifier(), identifier);
    EXPECT_TRUE(device->isCurrentDevice());
    EXPECT_EQ(fileBytes(applicationSupportFolder() + QStringLiteral("/Settings")), QByteArray("in the way"));
    // The identity has been needed several times by now, but the failed write must have been
    // logged once. The identity is thus remembered, not made and written anew at each request.
    EXPECT_EQ(log.lines().filter(QStringLiteral("Cannot write device settings")).size(), 1);

    // With nothing stored, the next run is another computer; within it, the identity holds too.
    const QStringList next = identifiersOfAnotherProcess();
    // This has to be an ASSERT, because the lines below index both entries and a child that
    // printed nothing would give one.
    ASSERT_EQ(next.size(), 2);
    EXPECT_EQ(next[0], next[1]);
    EXPECT_NE(next[0], identifier);
}

// All three records carry the same name, so the identifier alone can decide who gets the suffix.
// The record without an identifier must not count as this computer either.
TEST_F(VLLibraryDeviceTest, DisplayNameMarksThisComputer)
{
    const auto thisComputer = device(VLLibraryDevice::currentDeviceIdentifier(), QStringLiteral("Studio"));
    const auto another = device(OtherIdentifier, QStringLiteral("Studio"));
    const auto unidentified = device(QString(), QStringLiteral("Studio"));

    EXPECT_EQ(thisComputer->displayName(), QStringLiteral("Studio (This Computer)"));
    EXPECT_EQ(another->displayName(), QStringLiteral("Studio"));
    EXPECT_EQ(unidentified->displayName(), QStringLiteral("Studio"));
    EXPECT_FALSE(another->isCurrentDevice());
    EXPECT_FALSE(unidentified->isCurrentDevice());
}

TEST_F(VLLibraryDeviceTest, RecordFileHoldsExactlyItsFourKeys)
{
    const auto record = device(OtherIdentifier, QStringLiteral("Studio"));
    // The file is named after the device identifier, not after the record's own
    // libraryObjectIdentifier, so two record objects for one computer share one path.
    const QString path = VLLibraryManager::sharedManager().devicesFolderPath() + QLatin1Char('/') +
                         OtherIdentifier + QStringLiteral(".vldevice");
    EXPECT_EQ(record->libraryFileURL(), QUrl::fromLocalFile(path));
    // Nothing in this test has made the Devices folder yet, and no library is loaded that would
    // have done so.
    QDir().mkpath(QFileInfo(path).path());

    ASSERT_TRUE(record->writeToURL(record->libraryFileURL(), nullptr));
    EXPECT_TRUE(fileBytes(path).startsWith("bplist00"));
    const QJsonObject stored = VLTest::readPropertyListWithPython(path);
    // The list is compared as a whole, so a key added to the record must be added here too. The
    // parentheses around it keep its commas from splitting the macro's arguments.
    EXPECT_EQ(
        sortedKeys(stored),
        (QStringList{QStringLiteral("deviceIdentifier"), QStringLiteral("deviceName"),
                     QStringLiteral("libraryObjectAppVersion"), QStringLiteral("libraryObjectIdentifier")}));
    EXPECT_EQ(stored.value(QStringLiteral("deviceIdentifier")).toString(), OtherIdentifier);
    EXPECT_EQ(stored.value(QStringLiteral("deviceName")).toString(), QStringLiteral("Studio"));
    // toInt() gives 0 for a value that is not a number, so this also checks that the version is
    // stored as a number and not as text.
    EXPECT_EQ(stored.value(QStringLiteral("libraryObjectAppVersion")).toInt(), 372);
    EXPECT_EQ(stored.value(QStringLiteral("libraryObjectIdentifier")).toString(),
              record->libraryObjectIdentifier());

    // A missing name is stored as null, which reads back as no name.
    record->setDeviceName(QString());
    ASSERT_TRUE(record->writeToURL(record->libraryFileURL(), nullptr));
    // A property list has no null value, so the text "$VLNULL$" takes its place in the file.
    EXPECT_EQ(VLTest::readPropertyListWithPython(path).value(QStringLiteral("deviceName")).toString(),
              QStringLiteral("$VLNULL$"));
    // A new object is read from the file, so its empty name comes from what was stored and not
    // from the record changed above.
    const auto reread =
        VLLibraryObject::initWithFileAtURL<VLLibraryDevice>(record->libraryFileURL(), nullptr);
    ASSERT_TRUE(reread);
    EXPECT_TRUE(reread->deviceName().isEmpty());
}

// The record must be the very object listed in the open library, must not be in the middle of an
// update and must have a name. Each condition is broken by itself and put right before the next,
// so each refusal has one cause.
TEST_F(VLLibraryDeviceTest, OnlyACompleteRecordOfTheOpenLibraryIsSaved)
{
    VLLibraryManager &manager = VLLibraryManager::sharedManager();
    const auto library = VLLibraryObject::create<VLLibrary>();
    manager.setLibrary(library);
    const auto listed = device(OtherIdentifier, QStringLiteral("Laptop"));
    library->addDevice(listed);

    EXPECT_TRUE(listed->shouldSaveInLibrary());
    // Another object of the same computer is not the listed record.
    EXPECT_FALSE(device(OtherIdentifier, QStringLiteral("Laptop"))->shouldSaveInLibrary());
    listed->setIsBeingUpdated(true);
    EXPECT_FALSE(listed->shouldSaveInLibrary());
    listed->setIsBeingUpdated(false);
    listed->setDeviceName(QString());
    EXPECT_FALSE(listed->shouldSaveInLibrary());
    // With the name back, the closed library is the one reason left for the last refusal.
    listed->setDeviceName(QStringLiteral("Laptop"));

    // The manager is shared by the whole process, so this also leaves the next test without a
    // library.
    manager.setLibrary(nullptr);
    EXPECT_FALSE(listed->shouldSaveInLibrary());
}

TEST_F(VLLibraryDeviceTest, RecordFileOfAnotherComputerReads)
{
    // The file is named "Laptop" and not after the identifier inside it: reading does not depend
    // on the file name.
    const QString path = VLTest::makeTemporaryFolder() + QStringLiteral("/Laptop.vldevice");
    // Version 380 is higher than the 372 this program writes itself, and "futureKey" is unknown to
    // it. Neither may cause a refusal, and the version must come back as 380, not replaced by the
    // program's own.
    writeWithPlistlib(path, {
                                {QStringLiteral("libraryObjectIdentifier"),
                                 QStringLiteral("0A1B2C3D-0000-4000-8000-00000000000F")},
                                {QStringLiteral("libraryObjectAppVersion"), 380},
                                {QStringLiteral("deviceIdentifier"), OtherIdentifier},
                                {QStringLiteral("deviceName"), QStringLiteral("Laptop")},
                                {QStringLiteral("futureKey"), QStringLiteral("ignored")},
                            });

    VLError error;
    const auto record =
        VLLibraryObject::initWithFileAtURL<VLLibraryDevice>(QUrl::fromLocalFile(path), &error);
    ASSERT_TRUE(record) << error.toString().toStdString();
    EXPECT_EQ(record->deviceIdentifier(), OtherIdentifier);
    EXPECT_EQ(record->deviceName(), QStringLiteral("Laptop"));
    EXPECT_EQ(record->libraryObjectIdentifier(), QStringLiteral("0A1B2C3D-0000-4000-8000-00000000000F"));
    EXPECT_EQ(record->libraryObjectAppVersion(), 380);
    EXPECT_FALSE(record->isCurrentDevice());
    EXPECT_EQ(record->displayName(), QStringLiteral("Laptop"));
}

// Each identifier is tried by two routes: read from a file, which must be refused as corrupt, and,
// where it is a string, set on a record in memory, which must then have no file URL.
TEST_F(VLLibraryDeviceTest, IdentifierThatIsNoUUIDNeverReachesAPath)
{
    const QString folder = VLTest::makeTemporaryFolder();
    const struct
    {
        const char *name;
        QJsonValue identifier;
    } cases[] = {
        {"parent folder", QStringLiteral("../x")},
        {"climbing path", QStringLiteral("x/../../y")},
        {"absolute path", QStringLiteral("/etc/passwd")},
        {"lower case", QStringLiteral("6f1c2b3a-0d4e-4f50-8a61-b7c8d9e0f1a2")},
        {"empty", QStringLiteral("")},
        {"null", QStringLiteral("$VLNULL$")},
        {"a number", 7},
        {"missing", QJsonValue::Undefined},
    };
    for (const auto &c : cases) {
        QJsonObject dictionary{{QStringLiteral("deviceName"), QStringLiteral("Intruder")}};
        // Undefined marks the case in which the key is left out of the dictionary altogether. The
        // name is always there, so the identifier alone can be the reason for the refusal.
        if (!c.identifier.isUndefined())
            dictionary.insert(QStringLiteral("deviceIdentifier"), c.identifier);
        const QString path = folder + QLatin1Char('/') + QLatin1String(c.name) + QStringLiteral(".vldevice");
        writeWithPlistlib(path, dictionary);

        // Declared inside the loop, so the domain and code checked below come from this case and
        // not from an earlier one.
        VLError error;
        EXPECT_FALSE(VLLibraryObject::initWithFileAtURL<VLLibraryDevice>(QUrl::fromLocalFile(path), &error))
            << c.name;
        EXPECT_EQ(error.domain(), VLPropertyList::ErrorDomain) << c.name;
        EXPECT_EQ(error.code(), VLPropertyList::ReadCorruptError) << c.name;

        // Nor does one set in memory: such a record has no file to write or remove.
        if (c.identifier.isString()) {
            // The setter takes a string, so the number and the missing key can be tried from a
            // file alone. In memory "$VLNULL$" is plain text and, like the others, no UUID.
            const auto record = device(c.identifier.toString(), QStringLiteral("Intruder"));
            EXPECT_TRUE(record->libraryFileURL().isEmpty()) << c.name;
            EXPECT_FALSE(record->shouldSaveInLibrary()) << c.name;
        }
    }
}

TEST_F(VLLibraryDeviceTest, RereadingARefusedFileKeepsTheRecordAsItWas)
{
    const auto record = device(OtherIdentifier, QStringLiteral("Studio"));
    QDir().mkpath(VLLibraryManager::sharedManager().devicesFolderPath());
    // The refused file lies at the record's own path and holds a name that would be acceptable by
    // itself.
    writeWithPlistlib(record->libraryFileURL().toLocalFile(),
                      {{QStringLiteral("deviceIdentifier"), QStringLiteral("../x")},
                       {QStringLiteral("deviceName"), QStringLiteral("Intruder")}});

    // The name must still be "Studio" afterwards. If the name were taken over before the
    // identifier was checked, the record would be left half changed.
    EXPECT_FALSE(record->readFromURL(record->libraryFileURL(), nullptr));
    EXPECT_EQ(record->deviceIdentifier(), OtherIdentifier);
    EXPECT_EQ(record->deviceName(), QStringLiteral("Studio"));
}
