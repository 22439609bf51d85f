/*
 * Runs the defaults setup on settings that stand for a new installation or for one last used at a
 * given VelmorVersion, and compares the whole settings file with a prediction. The prediction
 * starts from what the test stored, then applies a table of steps and a few rules with version
 * limits of their own. The fixture supplies a new library without the podcast template and with
 * two feeds, because the setup also changes templates and feed attributes. Settings and library
 * manager are shared by the process, so both are emptied around each test, and background
 * operations are waited for before results are read.
 */
#include "app/VLDefaultsSetup.h"
#include "model/VLFeed.h"
#include "model/VLFeedAttributes.h"
#include "model/VLFolder.h"
#include "model/VLLibrary.h"
#include "model/VLLibraryManager.h"
#include "model/VLTemplate.h"
#include "platform/VLUndoManager.h"
#include "platform/VLUserDefaults.h"

#include "VLTestSupport.h"

#include <QDir>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QPalette>
#include <QSettings>

#include <gtest/gtest.h>

#include <optional>

namespace {

using Values = QMap<QString, QString>;

const QString VersionKey = QStringLiteral("VelmorVersion");
const QString SortDescriptorsKey = QStringLiteral("ItemTableSortDescriptors");
const QString ThemeKey = QStringLiteral("VLDefaultEditorTheme");

// Builds the stored form of a sort order, one object for each key in the order given. QJsonObject
// sorts its member names, so the compact text is the same on each run and can be compared as a
// string.
QString descriptors(const QStringList &keys)
{
    QJsonArray array;
    for (const QString &key : keys)
        array.append(QJsonObject{{QStringLiteral("key"), key},
                                 {QStringLiteral("ascending"), true},
                                 {QStringLiteral("caseInsensitive"), true}});
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

// What each step of the chain writes, as the settings file reads back.
struct Step
{
    // The highest stored version that still gets the step: with 140 stored, step 140 runs; with
    // 141 it is skipped.
    qint64 version;
    Values writes;
};

// The steps stand in rising order because later ones overwrite earlier ones. VLEditTagsColor, for
// example, is #0000ffff after step 129 and #881280ff after step 199.
QList<Step> chain()
{
    const QString t = QStringLiteral("true");
    return {
        {99,
         {{QStringLiteral("PreviewOrientation"), QStringLiteral("1")},
          {QStringLiteral("VLEditFontName"), QFontDatabase::systemFont(QFontDatabase::FixedFont).family()},
          {QStringLiteral("VLEditFontSizeName"), QStringLiteral("12")},
          {QStringLiteral("VLEditTextColor"),
           VLUserDefaults::storedColorString(QGuiApplication::palette().color(QPalette::Text))},
          {QStringLiteral("VLEditBackgroundColor"), QStringLiteral("#ffffffff")},
          {QStringLiteral("VLAutoCompleteFields"), t},
          {QStringLiteral("GeneratedFilenameStyle"), QStringLiteral("2")}}},
        {109, {{QStringLiteral("VLAutoGenerateGUIDs"), t}, {QStringLiteral("VLShowPublishConfirmation"), t}}},
        {129,
         {{QStringLiteral("VLAutoUpdatePodcastTags"), t},
          {QStringLiteral("VLAutoResizePodcastArtwork"), t},
          {QStringLiteral("VLPodcastDefaultImageSizeMode"), QStringLiteral("0")},
          {QStringLiteral("VLPodcastArtworkDimension"), QStringLiteral("3000")},
          {QStringLiteral("VLEditTagsColor"), QStringLiteral("#0000ffff")}}},
        {139,
         {{QStringLiteral("VLScheduledPublishRetryAfterError"), t},
          {QStringLiteral("VLScheduledPublishRetryCount"), QStringLiteral("3")},
          {QStringLiteral("VLScheduledPublishRetryMinutesInterval"), QStringLiteral("5")},
          {QStringLiteral("VLAutoCheckSpelling"), t}}},
        {140, {{QStringLiteral("VLAutoFormatHTMLDescription"), t}}},
        {199,
         {{QStringLiteral("SourceListInfoVisible"), t},
          {QStringLiteral("VLEditTagsColor"), QStringLiteral("#881280ff")},
          {QStringLiteral("VLEditTagAttributesColor"), QStringLiteral("#994500ff")},
          {QStringLiteral("VLEditTagValuesColor"), QStringLiteral("#1a1aa6ff")}}},
        {203, {{QStringLiteral("WebKitDebugFullPageZoomPreferenceKey"), t}}},
        {209, {{QStringLiteral("VLFormatXMLFiles"), t}}},
        {299,
         {{QStringLiteral("DefaultEditorTextFormat"), QStringLiteral("1")},
          {QStringLiteral("VLMarkdownUseAutoLinkedURLs"), t},
          {QStringLiteral("VLMarkdownUseFencedCodeBlocks"), t},
          {QStringLiteral("VLMarkdownUseHardNewLines"), t},
          {QStringLiteral("VLMarkdownUseStrikethroughs"), t},
          {QStringLiteral("VLMarkdownUseTables"), t},
          {QStringLiteral("VLMarkdownUseUnderscoresInWords"), t},
          {QStringLiteral("VLAskBeforeConvertingToMarkdown"), t},
          {QStringLiteral("VLMarkdownPreferredBullet"), QStringLiteral("*")},
          {QStringLiteral("VLMarkdownPreferredStrong"), QStringLiteral("**")},
          {QStringLiteral("VLMarkdownPreferredEmphasis"), QStringLiteral("_")},
          {QStringLiteral("VLMarkdownHardReturn"), QStringLiteral("***")}}},
        {309,
         {{QStringLiteral("VLAskBeforeRemovingItems"), t}, {QStringLiteral("VLAlsoRemoveFromWeblog"), t}}},
        {329, {{QStringLiteral("VLEditorAskWhenSaving"), t}, {QStringLiteral("VLOpenAllWindowsInTabs"), t}}},
        {359, {{QStringLiteral("VLPreviewSize"), QStringLiteral("1")}}},
        {362, {{QStringLiteral("VLScheduledPublishAskBeforeQuitting"), t}}},
    };
}

QString settingsPath()
{
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/Velmor/Velmor.conf");
}

// Reads the settings file itself instead of asking VLUserDefaults, and turns each value into text,
// so a stored true compares as "true" and a number as its digits.
Values storedValues()
{
    const QSettings settings(settingsPath(), QSettings::IniFormat);
    Values values;
    for (const QString &key : settings.allKeys())
        values.insert(key, settings.value(key).toString());
    return values;
}

// The loop runs over a copy of the keys, so removing entries does not disturb it.
void removeAllDefaults()
{
    for (const QString &key : storedValues().keys())
        VLUserDefaults::standardUserDefaults().removeObjectForKey(key);
}

struct Warnings
{
    bool title;
    bool link;
    bool description;
    bool operator==(const Warnings &) const = default;
};

Warnings warningsOf(const VLFeed &feed)
{
    const VLFeedAttributes &attributes = *feed.feedAttributes();
    return {attributes.warnWhenItemTitleEmpty(), attributes.warnWhenItemLinkEmpty(),
            attributes.warnWhenItemDescriptionEmpty()};
}

class VLDefaultsSetupTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Settings left by an earlier test would change which steps run, so they go before the
        // library is loaded.
        removeAllDefaults();
        const QString package = VLTest::makeTemporaryFolder() + QStringLiteral("/Velmor Library.vllib");
        VLError error;
        ASSERT_TRUE(manager().loadLibrary(QUrl::fromLocalFile(package), &error))
            << error.toString().toStdString();
        manager().operationQueue().waitUntilAllOperationsAreFinished();
        VLLibrary &library = *manager().library();
        // A new library starts with the standard templates; the step under test restores the podcast one.
        while (const std::shared_ptr<VLTemplate> podcast =
                   library.templateWithIdentifier(VLiTunesPodcastingTemplate))
            library.removeTemplate(podcast);
        auto folder = VLLibraryObject::create<VLFolder>();
        library.rootFolder()->addFolder(folder);
        folder->setName(QStringLiteral("Podcasts"));
        // One feed lies in the root folder and one in a subfolder, so a setup that reached only
        // the top level would be noticed.
        for (VLFolder *parent : {library.rootFolder().get(), folder.get()}) {
            auto feed = VLLibraryObject::create<VLFeed>();
            parent->addFeed(feed);
            // Each flag is the opposite of the default that the version test stores for it, so a
            // copied value shows in all three.
            feed->feedAttributes()->setWarnWhenItemTitleEmpty(false);
            feed->feedAttributes()->setWarnWhenItemLinkEmpty(true);
            feed->feedAttributes()->setWarnWhenItemDescriptionEmpty(false);
        }
        VLLibraryManager::undoManager()->removeAllActions();
    }

    // Operations still running may use the library, so they finish before it is closed and the
    // manager lets go of it. The version test also calls this between its cases.
    void TearDown() override
    {
        manager().operationQueue().waitUntilAllOperationsAreFinished();
        manager().closeLibrary(nullptr);
        manager().setLibrary(nullptr);
        removeAllDefaults();
    }

    static VLLibraryManager &manager() { return VLLibraryManager::sharedManager(); }

    static qsizetype podcastTemplates()
    {
        // Each comparison adds 0 or 1, so a template added twice counts as 2.
        qsizetype count = 0;
        for (const std::shared_ptr<VLTemplate> &itemTemplate : manager().library()->templates())
            count += itemTemplate->identifier() == VLiTunesPodcastingTemplate;
        return count;
    }
};

} // namespace

TEST_F(VLDefaultsSetupTest, WritesWhatVersionsUpToTheStoredOneLacked)
{
    struct Case
    {
        std::optional<qint64> version; // none: a new installation
        std::optional<qint64> artworkDimension;
    };
    // The values sit on both sides of the limits: 99 and 100 around step 99, 140 and 141 around
    // step 140, 1399 and 1400 around the smallest artwork size that is kept. Version 363 lies past
    // the last step, 362, so there only the artwork rule can change anything.
    const Case cases[] = {
        {std::nullopt, std::nullopt}, {99, std::nullopt}, {100, 1399}, {140, std::nullopt}, {141, 0},
        {200, std::nullopt},          {310, 1399},        {363, 1400}, {363, 1399}};
    // Without this standard template the setup would have nothing to add, and the template count
    // below could not reach 1.
    ASSERT_FALSE(VLTemplate::standardTemplateWithIdentifier(VLiTunesPodcastingTemplate) == nullptr);

    for (const Case &c : cases) {
        // A new installation counts as 0, below every step, so it gets the whole chain.
        const qint64 v = c.version.value_or(0);
        SCOPED_TRACE(testing::Message() << "VelmorVersion " << (c.version ? std::to_string(v) : "absent")
                                        << ", artwork " << c.artworkDimension.value_or(-1));
        // The test framework has already run SetUp once, so each case first takes that state down
        // and then builds its own.
        TearDown();
        SetUp();
        VLUserDefaults &defaults = VLUserDefaults::standardUserDefaults();
        if (c.version)
            defaults.setObject(v, VersionKey);
        if (c.artworkDimension)
            defaults.setObject(*c.artworkDimension, QStringLiteral("VLPodcastArtworkDimension"));
        // The author stands first and twice, so the result shows both changes: the repeat is
        // dropped and the title moves to the front.
        defaults.setObject(
            descriptors({QStringLiteral("author"), QStringLiteral("title"), QStringLiteral("author")}),
            SortDescriptorsKey);
        defaults.setObject(QStringLiteral("#010203ff"), QStringLiteral("VLEditTagsColor"));
        defaults.setObject(true, QStringLiteral("VLWarnIfTitleEmpty"));
        defaults.setObject(false, QStringLiteral("VLWarnIfLinkEmpty"));
        defaults.setObject(true, QStringLiteral("VLWarnIfDescriptionEmpty"));

        // Starting from all that is stored now means that keys no step touches must survive as
        // they are. VelmorVersion is among them: setup is expected neither to change it nor to add
        // it.
        Values expected = storedValues();
        for (const Step &step : chain()) {
            if (step.version < v)
                continue;
            expected.insert(step.writes);
            // Only an existing installation gets this value from step 199. With 100 stored, step
            // 99 is skipped and this is the only source; a new installation already has it from
            // step 99.
            if (step.version == 199 && v > 0)
                expected.insert(QStringLiteral("GeneratedFilenameStyle"), QStringLiteral("2"));
        }
        // A missing value converts to 0, so it is replaced just like 1399, while 1400 stays. This
        // applies at any version, even 363.
        if (expected.value(QStringLiteral("VLPodcastArtworkDimension")).toLongLong() <= 1399)
            expected.insert(QStringLiteral("VLPodcastArtworkDimension"), QStringLiteral("3000"));
        // Applies to the new installation, 99 and 100. From 140 on the stored order stays,
        // repeated author included.
        if (v <= 121)
            expected.insert(SortDescriptorsKey,
                            descriptors({QStringLiteral("title"), QStringLiteral("author")}));
        std::optional<QJsonObject> expectedTheme;
        // The theme takes its colours from the settings as the steps leave them, so this must
        // follow the loop above. With 200 stored, step 199 is skipped: the tags keep the test's
        // #010203ff, and the other two, being absent, get the built-in colours.
        if (v <= 359) {
            const auto colour = [&expected](const char *key, const char *builtIn) {
                return expected.value(QString::fromLatin1(key), QString::fromLatin1(builtIn));
            };
            expectedTheme = QJsonObject{
                {QStringLiteral("tagsColor"), colour("VLEditTagsColor", "#881280ff")},
                {QStringLiteral("tagAttributesColor"), colour("VLEditTagAttributesColor", "#994500ff")},
                {QStringLiteral("tagValuesColor"), colour("VLEditTagValuesColor", "#1a1aa6ff")}};
        }

        VLDefaultsSetup::setupDefaults();
        manager().operationQueue().waitUntilAllOperationsAreFinished();

        Values actual = storedValues();
        // The theme is taken out of the map and compared field by field, because it may hold more
        // than the three colours predicted here. A missing theme parses to an empty object.
        const QJsonObject theme = QJsonDocument::fromJson(actual.take(ThemeKey).toUtf8()).object();
        EXPECT_EQ(actual, expected);
        if (actual != expected) {
            // Walking the keys of both maps also names those that only one side has.
            for (const QString &key : actual.keys() + expected.keys()) {
                if (actual.value(key, QStringLiteral("(absent)")) !=
                    expected.value(key, QStringLiteral("(absent)")))
                    ADD_FAILURE() << key.toStdString() << ": "
                                  << actual.value(key, QStringLiteral("(absent)")).toStdString()
                                  << " instead of "
                                  << expected.value(key, QStringLiteral("(absent)")).toStdString();
            }
        }
        EXPECT_EQ(theme.isEmpty(), !expectedTheme.has_value());
        if (expectedTheme) {
            EXPECT_EQ(theme.value(QStringLiteral("name")).toString(), ThemeKey);
            for (const QString &key : expectedTheme->keys())
                EXPECT_EQ(theme.value(key).toString().toStdString(),
                          expectedTheme->value(key).toString().toStdString())
                    << key.toStdString();
        }

        // Of the cases here, the new installation, 99 and 100 get the template back, once.
        EXPECT_EQ(podcastTemplates(), v <= 119 ? 1 : 0);
        // Only stored versions from 1 to 199 have their warning defaults copied into the feeds. A
        // new installation and versions from 200 on leave the feeds as the fixture made them.
        const Warnings copied =
            (v > 0 && v <= 199) ? Warnings{true, false, true} : Warnings{false, true, false};
        for (const std::shared_ptr<VLFeed> &feed : manager().library()->rootFolder()->allFeeds())
            EXPECT_TRUE(warningsOf(*feed) == copied);
    }
}

// Setup does not store VelmorVersion, so the second call again sees a new installation and takes
// the same step. It must find the template that the first call added.
TEST_F(VLDefaultsSetupTest, AddsThePodcastTemplateOnce)
{
    VLDefaultsSetup::setupDefaults();
    VLDefaultsSetup::setupDefaults();
    EXPECT_EQ(podcastTemplates(), 1);
}

TEST_F(VLDefaultsSetupTest, KeepsSortDescriptorsWithoutAnAuthorAsTheyAre)
{
    // The spaces are deliberate: parsing and writing this again would give compact text, so
    // equality shows that the value was left alone. No version is stored, so the sort order step
    // does apply.
    const QString stored = QStringLiteral("[ {\"key\": \"title\"} ]");
    VLUserDefaults::standardUserDefaults().setObject(stored, SortDescriptorsKey);
    VLDefaultsSetup::setupDefaults();
    EXPECT_EQ(VLUserDefaults::standardUserDefaults().stringForKey(SortDescriptorsKey), stored);
}
