/*
 * Brings the stored user defaults up to date by running a table of steps, each marked with a
 * version. The stored version decides where the run enters the table; from there the steps run in
 * table order and overwrite the settings they name. Order matters, as some steps build on what
 * earlier ones wrote: the tag colours stored by the 199 row are copied into the editor theme by
 * the 359 row. The steps that change templates or feeds need a loaded library and otherwise leave
 * them alone.
 */
#include "VLDefaultsSetup.h"

#include "editing/VLEditorTheme.h"
#include "model/VLFeed.h"
#include "model/VLFeedAttributes.h"
#include "model/VLFolder.h"
#include "model/VLLibrary.h"
#include "model/VLLibraryManager.h"
#include "model/VLTemplate.h"
#include "platform/VLColorExtensions.h"
#include "platform/VLLog.h"
#include "platform/VLUserDefaults.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPalette>

#include <array>
#include <optional>

namespace {

const QString DefaultsVersionKey = QStringLiteral("VelmorVersion");
const QString ArtworkDimensionKey = QStringLiteral("VLPodcastArtworkDimension");
const QString SortDescriptorsKey = QStringLiteral("ItemTableSortDescriptors");
const QString TagsColorKey = QStringLiteral("VLEditTagsColor");
const QString TagAttributesColorKey = QStringLiteral("VLEditTagAttributesColor");
const QString TagValuesColorKey = QStringLiteral("VLEditTagValuesColor");

// Artwork smaller than this is refused by the podcast directories.
constexpr qint64 SmallestArtworkDimension = 1400;
constexpr qint64 ArtworkDimension = 3000;

VLUserDefaults &defaults()
{
    return VLUserDefaults::standardUserDefaults();
}

void set(const QString &key, const QVariant &value)
{
    defaults().setObject(value, key);
}

// Returns a shared pointer of its own, so the library stays alive while a step works on it. Null
// when none is loaded, so each caller tests the result.
std::shared_ptr<VLLibrary> library()
{
    const std::shared_ptr<VLLibrary> &library = VLLibraryManager::sharedManager().library();
    if (!library)
        VLLog::log("Setting up defaults without a loaded library: its templates and feeds stay as they are");
    return library;
}

void addPodcastTemplate()
{
    const std::shared_ptr<VLLibrary> loaded = library();
    // A template that already has this identifier is kept as it is, so running the step again adds
    // no second one.
    if (!loaded || loaded->templateWithIdentifier(VLiTunesPodcastingTemplate))
        return;
    for (const std::shared_ptr<VLTemplate> &standard : VLTemplate::standardTemplates()) {
        if (standard->identifier() == VLiTunesPodcastingTemplate) {
            // An index equal to the count puts the template after the existing ones.
            loaded->insertObjectInTemplatesAtIndex(standard, loaded->countOfTemplates());
            return;
        }
    }
}

// The stored sort descriptors lose their first one on the author, a column the item lists no longer have.
void removeAuthorSortDescriptor()
{
    const QJsonDocument stored =
        QJsonDocument::fromJson(defaults().stringForKey(SortDescriptorsKey).toUtf8());
    // Empty or malformed text parses to a null document, which is not an array, so the stored
    // value is left untouched.
    if (!stored.isArray())
        return;
    QJsonArray descriptors = stored.array();
    for (qsizetype index = 0; index < descriptors.size(); ++index) {
        // An entry that is not an object reads as an empty one and does not match. For example,
        // [{"key":"title"},{"key":"author"}] is stored back as [{"key":"title"}].
        if (descriptors.at(index).toObject().value(QStringLiteral("key")).toString() == u"author") {
            descriptors.removeAt(index);
            set(SortDescriptorsKey,
                QString::fromUtf8(QJsonDocument(descriptors).toJson(QJsonDocument::Compact)));
            // Leaving at once means the loop never goes on over an array whose indexes have
            // shifted.
            return;
        }
    }
}

// Overwrites the three warn switches of each feed that has attributes with the old global values,
// which are read once before the loop.
void copyWarnSwitchesIntoFeeds()
{
    const std::shared_ptr<VLLibrary> loaded = library();
    if (!loaded || !loaded->rootFolder())
        return;
    const bool warnIfTitleEmpty = defaults().boolForKey(QStringLiteral("VLWarnIfTitleEmpty"));
    const bool warnIfLinkEmpty = defaults().boolForKey(QStringLiteral("VLWarnIfLinkEmpty"));
    const bool warnIfDescriptionEmpty = defaults().boolForKey(QStringLiteral("VLWarnIfDescriptionEmpty"));
    for (const std::shared_ptr<VLFeed> &feed : loaded->rootFolder()->allFeeds()) {
        const std::shared_ptr<VLFeedAttributes> &attributes = feed->feedAttributes();
        if (!attributes)
            continue;
        attributes->setWarnWhenItemTitleEmpty(warnIfTitleEmpty);
        attributes->setWarnWhenItemLinkEmpty(warnIfLinkEmpty);
        attributes->setWarnWhenItemDescriptionEmpty(warnIfDescriptionEmpty);
    }
}

// A colour the user defaults do not hold in the stored form leaves the theme's own.
void applyStoredTagColorsToLightTheme()
{
    const std::shared_ptr<VLEditorTheme> theme = VLEditorTheme::savedDefaultTheme();
    if (const QColor color = defaults().colorForKey(TagsColorKey); color.isValid())
        theme->setTagsColor(color);
    if (const QColor color = defaults().colorForKey(TagAttributesColorKey); color.isValid())
        theme->setTagAttributesColor(color);
    if (const QColor color = defaults().colorForKey(TagValuesColorKey); color.isValid())
        theme->setTagValuesColor(color);
}

// One row of Chain: a piece of setup and the condition for running it.
struct Step
{
    // The step runs when the stored version is at most this; none: on every launch.
    std::optional<qint64> version;
    // A plain function pointer, so the lambdas in Chain cannot capture anything. The argument is
    // the version stored before the chain began, 0 for a new installation, which lets a step tell
    // an upgrade from a first launch.
    void (*run)(qint64 storedVersion);
};

// Versions must ascend from row to row, because after the first match the later rows run without a
// comparison of their own. The size must equal the number of rows: with too few, the array would
// end in a Step without a version and with a null run, which setupDefaults would call.
const std::array<Step, 16> Chain{{
    {99,
     [](qint64) {
         set(QStringLiteral("PreviewOrientation"), 1);
         set(QStringLiteral("VLEditFontName"), QFontDatabase::systemFont(QFontDatabase::FixedFont).family());
         set(QStringLiteral("VLEditFontSizeName"), 12.0);
         // Needs the QGuiApplication to exist. The palette's colour is stored as it is at this
         // moment and does not follow later palette changes.
         defaults().setColor(QGuiApplication::palette().color(QPalette::Text),
                             QStringLiteral("VLEditTextColor"));
         defaults().setColor(Qt::white, QStringLiteral("VLEditBackgroundColor"));
         set(QStringLiteral("VLAutoCompleteFields"), true);
         set(QStringLiteral("GeneratedFilenameStyle"), 2);
     }},
    {109,
     [](qint64) {
         set(QStringLiteral("VLAutoGenerateGUIDs"), true);
         set(QStringLiteral("VLShowPublishConfirmation"), true);
     }},
    {119, [](qint64) { addPodcastTemplate(); }},
    {121, [](qint64) { removeAuthorSortDescriptor(); }},
    {129,
     [](qint64) {
         set(QStringLiteral("VLAutoUpdatePodcastTags"), true);
         set(QStringLiteral("VLAutoResizePodcastArtwork"), true);
         set(QStringLiteral("VLPodcastDefaultImageSizeMode"), 0);
         set(ArtworkDimensionKey, ArtworkDimension);
         // A launch that reaches this row goes on to the 199 row, which replaces this blue.
         defaults().setColor(Qt::blue, TagsColorKey);
     }},
    // Update checks need no step: the updater checks daily unless the user turned that off.
    {139,
     [](qint64) {
         set(QStringLiteral("VLScheduledPublishRetryAfterError"), true);
         set(QStringLiteral("VLScheduledPublishRetryCount"), 3);
         set(QStringLiteral("VLScheduledPublishRetryMinutesInterval"), 5);
         set(QStringLiteral("VLAutoCheckSpelling"), true);
     }},
    {140, [](qint64) { set(QStringLiteral("VLAutoFormatHTMLDescription"), true); }},
    {199,
     [](qint64 storedVersion) {
         set(QStringLiteral("SourceListInfoVisible"), true);
         // These three replace the colours stored so far, on an upgrade as well.
         defaults().setColor(VLColorExtensions::defaultHTMLTagsColor(), TagsColorKey);
         defaults().setColor(VLColorExtensions::defaultHTMLAttributesColor(), TagAttributesColorKey);
         defaults().setColor(VLColorExtensions::defaultHTMLValuesColor(), TagValuesColorKey);
         // Only an upgrade has old global warn switches to hand on to its feeds.
         if (storedVersion > 0) {
             set(QStringLiteral("GeneratedFilenameStyle"), 2);
             copyWarnSwitchesIntoFeeds();
         }
     }},
    {203, [](qint64) { set(QStringLiteral("WebKitDebugFullPageZoomPreferenceKey"), true); }},
    {209, [](qint64) { set(QStringLiteral("VLFormatXMLFiles"), true); }},
    {299,
     [](qint64) {
         set(QStringLiteral("DefaultEditorTextFormat"), 1);
         for (const char *extension :
              {"VLMarkdownUseAutoLinkedURLs", "VLMarkdownUseFencedCodeBlocks", "VLMarkdownUseHardNewLines",
               "VLMarkdownUseStrikethroughs", "VLMarkdownUseTables", "VLMarkdownUseUnderscoresInWords"})
             set(QString::fromLatin1(extension), true);
         set(QStringLiteral("VLAskBeforeConvertingToMarkdown"), true);
         set(QStringLiteral("VLMarkdownPreferredBullet"), QStringLiteral("*"));
         set(QStringLiteral("VLMarkdownPreferredStrong"), QStringLiteral("**"));
         set(QStringLiteral("VLMarkdownPreferredEmphasis"), QStringLiteral("_"));
         set(QStringLiteral("VLMarkdownHardReturn"), QStringLiteral("***"));
     }},
    {309,
     [](qint64) {
         set(QStringLiteral("VLAskBeforeRemovingItems"), true);
         set(QStringLiteral("VLAlsoRemoveFromWeblog"), true);
     }},
    {std::nullopt,
     [](qint64) {
         // Stands after the 129 row, so a new installation already has 3000 here and nothing
         // changes. A stored 600 becomes 3000, while 1400 is kept.
         if (defaults().integerForKey(ArtworkDimensionKey) < SmallestArtworkDimension)
             set(ArtworkDimensionKey, ArtworkDimension);
     }},
    {329,
     [](qint64) {
         set(QStringLiteral("VLEditorAskWhenSaving"), true);
         set(QStringLiteral("VLOpenAllWindowsInTabs"), true);
     }},
    {359,
     [](qint64) {
         // Coming from version 199 or older, these are the colours the 199 row has just written;
         // coming from a later version, they are whatever the user defaults hold by now.
         applyStoredTagColorsToLightTheme();
         set(QStringLiteral("VLPreviewSize"), 1);
     }},
    {362, [](qint64) { set(QStringLiteral("VLScheduledPublishAskBeforeQuitting"), true); }},
}};

} // namespace

void VLDefaultsSetup::setupDefaults()
{
    // Read once before the loop, so that each step is given the same number.
    const qint64 storedVersion = defaults().integerForKey(DefaultsVersionKey);
    bool entered = false;
    for (const Step &step : Chain) {
        // Once true, this stays true. With 330 stored, the rows up to 329 are skipped, 359 enters
        // the chain and 362 follows; with 0 the first row enters. A row without a version does not
        // enter the chain, so with 363 stored it is the only one to run. A stored version equal to
        // a row's own still runs that row.
        entered = entered || (step.version && *step.version >= storedVersion);
        if (entered || !step.version)
            step.run(storedVersion);
    }
}
