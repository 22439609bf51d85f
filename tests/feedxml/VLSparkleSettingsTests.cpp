/*
 * Checks the appcast settings of a feed: their defaults, their property list and archive forms,
 * and what happens when they change. A setter records a step on the library's shared undo manager,
 * reports to the feed attributes the settings are attached to and announces the changed keys to
 * observers, while restoring from a property list does neither of the first two. Tests that expect
 * no undo step therefore clear the shared manager after their own setup. Reports are counted by a
 * small subclass of the feed attributes. The two stored forms differ on purpose in how they treat
 * a framework version below 2.
 */
#include "VLTestSupport.h"
#include "feedxml/VLSparkleSettings.h"
#include "model/VLFeedAttributes.h"
#include "model/VLLibraryManager.h"
#include "platform/VLKeyedArchiver.h"
#include "platform/VLKeyedUnarchiver.h"
#include "platform/VLPropertyList.h"

#include "platform/VLUndoManager.h"
#include <QFile>
#include <QJsonObject>

#include <QSet>

#include <functional>

#include <gtest/gtest.h>

namespace {

// A per-feed record that counts the changes reported to it instead of queueing itself for saving.
class VLCountingFeedAttributes : public VLFeedAttributes
{
public:
    // Does not call the base class, so a report has no effect beyond the count.
    void dataDidChange() override { ++changes; }

    // Public because tests set it back to zero between steps as well as read it.
    int changes = 0;

protected:
    VLCountingFeedAttributes() = default;

private:
    // The factory VLLibraryObject::create builds the object and needs access to the protected
    // constructor.
    friend class VLLibraryObject;
};

class VLSparkleSettingsTest : public ::testing::Test
{
protected:
    // The manager belongs to the whole library, so steps may be left from other tests; clearing it
    // on both sides keeps them from leaking in or out.
    void SetUp() override { undoManager().removeAllActions(); }
    void TearDown() override { undoManager().removeAllActions(); }

    static VLUndoManager &undoManager() { return *VLLibraryManager::undoManager(); }
};

TEST_F(VLSparkleSettingsTest, NewSettingsWriteTheFourKeysWithTheirDefaults)
{
    const auto settings = VLLibraryObject::create<VLSparkleSettings>();
    const QVariantMap dictionary = settings->propertyListRepresentation();
    // Compared as sets, so the order of the keys does not matter but a missing or an additional
    // key fails. Two of the six come from the library object, four are the settings proper.
    EXPECT_EQ(QSet<QString>(dictionary.keyBegin(), dictionary.keyEnd()),
              (QSet<QString>{QStringLiteral("libraryObjectIdentifier"),
                             QStringLiteral("libraryObjectAppVersion"), QStringLiteral("frameworkVersion"),
                             QStringLiteral("automaticallyGenerateEdDSASignatures"),
                             QStringLiteral("automaticallyGenerateDSASignatures"),
                             QStringLiteral("privateDSAKeyFilePath")}));
    EXPECT_EQ(dictionary.value(QStringLiteral("libraryObjectAppVersion")).toLongLong(), 372);
    EXPECT_EQ(dictionary.value(QStringLiteral("frameworkVersion")).toLongLong(), 3);
    // The type is checked too, because toBool() would also turn a stored number 0 into false.
    EXPECT_EQ(dictionary.value(QStringLiteral("automaticallyGenerateEdDSASignatures")).typeId(),
              QMetaType::Bool);
    EXPECT_FALSE(dictionary.value(QStringLiteral("automaticallyGenerateEdDSASignatures")).toBool());
    EXPECT_FALSE(dictionary.value(QStringLiteral("automaticallyGenerateDSASignatures")).toBool());
    // A path that is not set is written as the null marker; the key is neither left out nor given
    // an empty string.
    EXPECT_TRUE(VLPropertyList::isNull(dictionary.value(QStringLiteral("privateDSAKeyFilePath"))));
}

TEST_F(VLSparkleSettingsTest, PropertyListRoundTripsWithoutUndoStepsOrChangeReports)
{
    const auto record = VLLibraryObject::create<VLCountingFeedAttributes>();
    const auto source = VLLibraryObject::create<VLSparkleSettings>();
    source->setFrameworkVersion(1);
    source->setAutomaticallyGenerateEdDSASignatures(true);
    source->setAutomaticallyGenerateDSASignatures(true);
    source->setPrivateDSAKeyFilePath(QStringLiteral("/home/someone/keys/dsa_priv.pem"));
    // The setters above have left steps. Without this, canUndo() at the end would be true whatever
    // restoring does.
    undoManager().removeAllActions();

    const auto restored = VLLibraryObject::initWithPropertyListRepresentation<VLSparkleSettings>(
        source->propertyListRepresentation());
    EXPECT_EQ(restored->libraryObjectIdentifier(), source->libraryObjectIdentifier());
    // Restoring keeps a framework version below 2, which only old archives raise.
    EXPECT_EQ(restored->frameworkVersion(), 1);
    EXPECT_TRUE(restored->automaticallyGenerateEdDSASignatures());
    EXPECT_TRUE(restored->automaticallyGenerateDSASignatures());
    EXPECT_EQ(restored->privateDSAKeyFilePath(), QStringLiteral("/home/someone/keys/dsa_priv.pem"));

    // Updating settings in place from a record read again: no undo step, nothing reported, and a null
    // restores an absent path.
    restored->setFeedAttributes(record.get());
    // Starting from the object's own representation keeps its identifier and the other values, so
    // the entries inserted below are the only differences.
    QVariantMap update = restored->propertyListRepresentation();
    update.insert(QStringLiteral("frameworkVersion"), 3);
    update.insert(QStringLiteral("privateDSAKeyFilePath"), VLPropertyList::null());
    // A key the settings do not know has to be passed over without disturbing the others.
    update.insert(QStringLiteral("unknownKey"), QStringLiteral("ignored"));
    restored->setValuesFromPropertyListRepresentation(update);
    EXPECT_EQ(restored->frameworkVersion(), 3);
    EXPECT_TRUE(restored->privateDSAKeyFilePath().isNull());
    // The updating state has to end with the call, or the object would go on being treated as in
    // the middle of an update.
    EXPECT_FALSE(restored->isBeingUpdated());
    EXPECT_FALSE(undoManager().canUndo());
    // The record was attached before the update, so the framework version going from 1 to 3 could
    // have been counted. Zero shows that the update kept quiet.
    EXPECT_EQ(record->changes, 0);
}

TEST_F(VLSparkleSettingsTest, SettersAreUndoableAndReportToTheRecord)
{
    const auto record = VLLibraryObject::create<VLCountingFeedAttributes>();
    const auto settings = VLLibraryObject::create<VLSparkleSettings>();
    // Handed over as a raw pointer. The record is declared before the settings and so outlives
    // them.
    settings->setFeedAttributes(record.get());

    // Each new value differs from the default, for instance version 2 instead of 3; otherwise the
    // setter would see no change and neither record nor report anything.
    const struct
    {
        const char *actionName;
        std::function<void()> change;
        std::function<bool()> isChanged;
    } cases[] = {
        {"Set Sparkle Framework Version", [&] { settings->setFrameworkVersion(2); },
         [&] { return settings->frameworkVersion() == 2; }},
        {"Set Automatically Generate EdDSA Signatures",
         [&] { settings->setAutomaticallyGenerateEdDSASignatures(true); },
         [&] { return settings->automaticallyGenerateEdDSASignatures(); }},
        {"Set Automatically Generate DSA Signatures",
         [&] { settings->setAutomaticallyGenerateDSASignatures(true); },
         [&] { return settings->automaticallyGenerateDSASignatures(); }},
        {"Set DSA Private Key File",
         [&] { settings->setPrivateDSAKeyFilePath(QStringLiteral("/keys/dsa.pem")); },
         [&] { return settings->privateDSAKeyFilePath() == QStringLiteral("/keys/dsa.pem"); }},
    };
    for (const auto &c : cases) {
        // Clears what the previous round left, so the action name and the count below belong to
        // this setter.
        undoManager().removeAllActions();
        record->changes = 0;
        c.change();
        EXPECT_TRUE(c.isChanged()) << c.actionName;
        EXPECT_EQ(undoManager().undoActionName(), QString::fromLatin1(c.actionName));
        EXPECT_EQ(record->changes, 1) << c.actionName;

        // The same value again is no change.
        c.change();
        EXPECT_EQ(record->changes, 1) << c.actionName;

        // One undo is enough to bring the old value back, which also shows that the repeated call
        // added no step. Undoing is a change as well and is reported, which makes the count 2.
        undoManager().undo();
        EXPECT_FALSE(c.isChanged()) << c.actionName;
        EXPECT_EQ(record->changes, 2) << c.actionName;
    }
}

TEST_F(VLSparkleSettingsTest, CopyHasTheFourValuesButNoRecordAndLeavesNoUndoStep)
{
    const auto record = VLLibraryObject::create<VLCountingFeedAttributes>();
    const auto source = VLLibraryObject::create<VLSparkleSettings>();
    source->setFeedAttributes(record.get());
    source->setFrameworkVersion(2);
    source->setAutomaticallyGenerateDSASignatures(true);
    source->setPrivateDSAKeyFilePath(QStringLiteral("/keys/dsa.pem"));
    // Clears the steps of the setters above, so the check at the end speaks for copying alone.
    undoManager().removeAllActions();

    const auto copy = source->copy();
    // A copy is an object of its own with a new identifier, unlike settings restored from a
    // property list, which keep the old one.
    EXPECT_NE(copy->libraryObjectIdentifier(), source->libraryObjectIdentifier());
    EXPECT_EQ(copy->frameworkVersion(), 2);
    EXPECT_FALSE(copy->automaticallyGenerateEdDSASignatures());
    EXPECT_TRUE(copy->automaticallyGenerateDSASignatures());
    EXPECT_EQ(copy->privateDSAKeyFilePath(), QStringLiteral("/keys/dsa.pem"));
    // The copy is not attached to the source's record, so later changes to it are not reported
    // there. The source stays attached.
    EXPECT_EQ(copy->feedAttributes(), nullptr);
    EXPECT_EQ(source->feedAttributes(), record.get());
    EXPECT_FALSE(undoManager().canUndo());
}

TEST_F(VLSparkleSettingsTest, ChoosingAFrameworkVersionAdjustsTheAutomaticFlags)
{
    struct Case
    {
        qint64 chosen;
        bool edDSABefore, dsaBefore;
        bool edDSAAfter, dsaAfter;
    };
    // Choosing 2 turns EdDSA off and DSA on, whatever they were. Choosing 1 or 0 turns EdDSA off
    // and leaves DSA alone, so true/false becomes false/false and true/true becomes false/true.
    // From 3 on both flags stay as they are.
    const QList<Case> cases = {
        {2, true, false, false, true}, {2, false, false, false, true}, {3, true, false, true, false},
        {4, false, true, false, true}, {1, true, false, false, false}, {1, true, true, false, true},
        {0, true, true, false, true},
    };
    for (const Case &c : cases) {
        const auto settings = VLLibraryObject::create<VLSparkleSettings>();
        settings->setAutomaticallyGenerateEdDSASignatures(c.edDSABefore);
        settings->setAutomaticallyGenerateDSASignatures(c.dsaBefore);
        // Passed by reference, so it needs a variable, and the check after the call shows that the
        // chosen number is not altered.
        qint64 version = c.chosen;
        // The flags are adjusted while the choice is validated; the framework version itself is
        // not set in this test.
        EXPECT_TRUE(settings->validateFrameworkVersion(version, nullptr));
        EXPECT_EQ(version, c.chosen);
        EXPECT_EQ(settings->automaticallyGenerateEdDSASignatures(), c.edDSAAfter) << c.chosen;
        EXPECT_EQ(settings->automaticallyGenerateDSASignatures(), c.dsaAfter) << c.chosen;
    }
}

TEST_F(VLSparkleSettingsTest, DerivedValuesFollowTheirSettingsAndAreAnnounced)
{
    const auto record = VLLibraryObject::create<VLCountingFeedAttributes>();
    const auto settings = VLLibraryObject::create<VLSparkleSettings>();
    settings->setFeedAttributes(record.get());
    QStringList changed;
    // Collects the announced keys in order, so the comparisons below also fix that a setting comes
    // before the values derived from it.
    settings->addChangeObserver([&changed](const QString &key) { changed.append(key); });

    // New settings have framework version 3, for which EdDSA signatures are possible; with 2 they
    // are not.
    EXPECT_TRUE(settings->canGenerateEdDSASignatures());
    settings->setFrameworkVersion(2);
    EXPECT_FALSE(settings->canGenerateEdDSASignatures());
    EXPECT_EQ(changed, (QStringList{QStringLiteral("frameworkVersion"),
                                    QStringLiteral("canGenerateEdDSASignatures")}));

    // Without automatic DSA signing there is nothing to warn of, whatever the key file.
    const QString path = VLTest::makeTemporaryFolder() + QStringLiteral("/dsa_priv.pem");
    changed.clear();
    settings->setPrivateDSAKeyFilePath(path);
    EXPECT_EQ(changed,
              (QStringList{QStringLiteral("privateDSAKeyFilePath"), QStringLiteral("privateDSAKeyFileExists"),
                           QStringLiteral("privateDSAKeyFileExistsUIVersion")}));
    // No file has been created at the path yet. The UI value is still true because it turns false
    // only when automatic DSA signing is on and the file is missing.
    EXPECT_FALSE(settings->privateDSAKeyFileExists());
    EXPECT_TRUE(settings->privateDSAKeyFileExistsUIVersion());
    changed.clear();
    settings->setAutomaticallyGenerateDSASignatures(true);
    EXPECT_EQ(changed, (QStringList{QStringLiteral("automaticallyGenerateDSASignatures"),
                                    QStringLiteral("privateDSAKeyFileExistsUIVersion")}));
    EXPECT_FALSE(settings->privateDSAKeyFileExistsUIVersion());
    // Opening for writing creates the file. No setter runs after that, so the two values can turn
    // true only if the file system is asked at each call.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    EXPECT_TRUE(settings->privateDSAKeyFileExists());
    EXPECT_TRUE(settings->privateDSAKeyFileExistsUIVersion());
    // One report to the record per change.
    EXPECT_EQ(record->changes, 3);
}

TEST_F(VLSparkleSettingsTest, PythonsPlistlibReadsTheFourKeys)
{
    const auto settings = VLLibraryObject::create<VLSparkleSettings>();
    settings->setFrameworkVersion(1);
    settings->setAutomaticallyGenerateDSASignatures(true);
    const QString path = VLTest::makeTemporaryFolder() + QStringLiteral("/settings.plist");
    VLError error;
    // The dictionary is converted first because a property list has no null; the marker ends up as
    // the string checked below.
    const QByteArray data = VLPropertyList::binaryData(
        VLLibraryObject::dictionaryForPropertyListSerialization(settings->propertyListRepresentation()),
        &error);
    ASSERT_TRUE(VLPropertyList::writeDataAtomically(data, path, &error)) << error.toString().toStdString();
    const QJsonObject stored = VLTest::readPropertyListWithPython(path);
    EXPECT_EQ(stored.value(QStringLiteral("frameworkVersion")).toInt(), 1);
    // The fallback is true, so a missing key or a value of another type fails here instead of
    // passing as false.
    EXPECT_EQ(stored.value(QStringLiteral("automaticallyGenerateEdDSASignatures")).toBool(true), false);
    EXPECT_EQ(stored.value(QStringLiteral("automaticallyGenerateDSASignatures")).toBool(), true);
    EXPECT_EQ(stored.value(QStringLiteral("privateDSAKeyFilePath")).toString(), QStringLiteral("$VLNULL$"));
    EXPECT_EQ(stored.value(QStringLiteral("libraryObjectAppVersion")).toInt(), 372);
}

TEST_F(VLSparkleSettingsTest, ArchivesRaiseAFrameworkVersionBelowTwo)
{
    // The archive names its class, and decoding has to find that name registered.
    VLSparkleSettings::registerCodingClass();
    // Decoding lifts 0 and 1 to 2 and leaves 2 and 3 alone. The property list form keeps a 1, as
    // the round-trip test above shows.
    for (const auto &[stored, read] : QList<std::pair<qint64, qint64>>{{0, 2}, {1, 2}, {2, 2}, {3, 3}}) {
        const auto settings = VLLibraryObject::create<VLSparkleSettings>();
        settings->setFrameworkVersion(stored);
        settings->setAutomaticallyGenerateDSASignatures(true);
        settings->setPrivateDSAKeyFilePath(QStringLiteral("/keys/dsa.pem"));
        VLError error;
        const QByteArray data = VLKeyedArchiver::archivedDataWithRootObject(settings, &error);
        ASSERT_FALSE(data.isEmpty()) << error.toString().toStdString();
        // The list names the class accepted from the archive. A failed decoding or an object of
        // another type gives null, which the assertion below stops at.
        const auto decoded = std::dynamic_pointer_cast<VLSparkleSettings>(
            VLKeyedUnarchiver::unarchivedObject(data, {VLSparkleSettings::ClassName}, &error));
        ASSERT_TRUE(decoded) << error.toString().toStdString();
        EXPECT_EQ(decoded->frameworkVersion(), read) << stored;
        EXPECT_EQ(decoded->libraryObjectIdentifier(), settings->libraryObjectIdentifier());
        EXPECT_FALSE(decoded->automaticallyGenerateEdDSASignatures());
        EXPECT_TRUE(decoded->automaticallyGenerateDSASignatures());
        EXPECT_EQ(decoded->privateDSAKeyFilePath(), QStringLiteral("/keys/dsa.pem"));
    }
}

} // namespace
