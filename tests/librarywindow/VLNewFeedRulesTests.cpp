/*
 * Checks the rules behind the new-feed form as free functions on plain values, without opening a
 * window. A template's two extension switches pick the step, and the step and template together
 * pick sections, texts and checks. The validation tests feed an entries value through one check,
 * or through the whole step, and compare the optional failure that comes back: empty means
 * accepted, otherwise it holds an error and the key of the field at fault. Tests that depend on
 * files existing create them in a temporary folder first. File naming, sheet sizing and the
 * category menu are covered separately at the end.
 */
#include "VLTestSupport.h"

#include "feedxml/VLiTunesCategory.h"
#include "feedxml/VLiTunesChannelAttributes.h"
#include "librarywindow/VLNewFeedCategoryMenu.h"
#include "librarywindow/VLNewFeedFilename.h"
#include "librarywindow/VLNewFeedSizing.h"
#include "librarywindow/VLNewFeedSteps.h"
#include "librarywindow/VLNewFeedValidation.h"
#include "model/VLLibraryObject.h"
#include "model/VLTemplate.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

using namespace VLNewFeedSteps;

// Sets both switches on each call, whatever the template came with. The step table keeps four
// results alive at once, so its rows hold only if each call yields a template of its own; a shared
// one would leave them all with the last row's switches.
std::shared_ptr<VLTemplate> templateWith(bool iTunes, bool sparkle)
{
    std::shared_ptr<VLTemplate> itemTemplate = VLTemplate::globalCustomTemplate();
    itemTemplate->setUseiTunesExtension(iTunes);
    itemTemplate->setUseSparkleExtension(sparkle);
    return itemTemplate;
}

// Entries that pass every check of every step, the file name aside.
VLNewFeedEntries validEntries()
{
    // Signing and the private key path are left untouched here, and the appcast check accepts
    // these entries as they are. A test that wants a signing failure has to switch signing on
    // itself.
    VLNewFeedEntries entries;
    entries.title = QStringLiteral("Show");
    entries.link = QUrl(QStringLiteral("https://example.com/"));
    entries.descriptionText = QStringLiteral("Episodes");
    entries.hasCategory = true;
    entries.ownerName = QStringLiteral("Ada Lovelace");
    entries.ownerEmail = QStringLiteral("ada@example.com");
    entries.imageURL = QUrl(QStringLiteral("https://example.com/art.png"));
    entries.filename = QStringLiteral("show.xml");
    // The path must name no existing file, because the file name check rejects a name that is
    // taken.
    entries.filePath = QStringLiteral("/nonexistent/show.xml");
    return entries;
}

// Sparkle outranks iTunes when choosing the step, but iTunes still decides the first sections and
// the wording. The row with both switches shows this: it gets the appcast step and help page
// together with the podcast sections and instruction. No template at all behaves like one with
// both switches off.
TEST(VLNewFeedStepsTests, TheTemplateDecidesStepSectionsAndTexts)
{
    struct Row
    {
        const char *name;
        std::shared_ptr<VLTemplate> itemTemplate;
        Step step;
        QStringList sections;
        const char *instruction;
        const char *helpAnchor;
    };
    const QList<Row> rows = {
        {"standard", templateWith(false, false), StandardFeedStep, {StandardFeedItem, FilenameItem},
         "Enter the following information about this feed...", "new_standard_feed"},
        {"podcast", templateWith(true, false), PodcastStep, {iTunesRequiredItem, iTunesOwnerItem, FilenameItem},
         "Enter the following information about this podcast...", "new_itunes_feed"},
        {"appcast", templateWith(false, true), SparkleAppcastStep, {StandardFeedItem, SparkleSettingsItem, FilenameItem},
         "Enter the following information about this appcast...", "new_sparkle_feed"},
        // Both extensions: the appcast step, entered as a podcast with its appcast settings.
        {"both", templateWith(true, true), SparkleAppcastStep,
         {iTunesRequiredItem, iTunesOwnerItem, SparkleSettingsItem, FilenameItem},
         "Enter the following information about this podcast...", "new_sparkle_feed"},
        {"none", nullptr, StandardFeedStep, {StandardFeedItem, FilenameItem},
         "Enter the following information about this feed...", "new_standard_feed"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const Step step = stepForTemplate(row.itemTemplate.get());
        EXPECT_EQ(step, row.step);
        EXPECT_EQ(visibleSectionIdentifiers(row.itemTemplate.get()), row.sections);
        // The step alone is not enough for this text: the rows "appcast" and "both" share
        // SparkleAppcastStep, yet one says "appcast" and the other "podcast".
        EXPECT_EQ(instructionText(step, row.itemTemplate.get()), QString::fromLatin1(row.instruction));
        // While a template is still being chosen the text must not depend on it, so the same
        // sentence is expected for every row, including the null template.
        EXPECT_EQ(instructionText(TemplateStep, row.itemTemplate.get()),
                  QStringLiteral("Choose a template for the feed..."));
        // The help page follows the step alone, so "both" opens the appcast page although its text
        // speaks of a podcast.
        EXPECT_EQ(helpAnchor(step, false), QString::fromLatin1(row.helpAnchor));
    }
}

// The boolean marks the first-run form. It changes the template step in three ways: the back
// button reads Quit instead of Previous, it is enabled, and help opens the getting started page.
// On the later steps tried here, the back button reads Previous and works as usual.
TEST(VLNewFeedStepsTests, OnlyTheFirstRunFormQuitsFromTheTemplateStep)
{
    EXPECT_EQ(nextButtonTitle(TemplateStep), QStringLiteral("Choose"));
    EXPECT_EQ(nextButtonTitle(PodcastStep), QStringLiteral("Create"));
    EXPECT_EQ(prevButtonTitle(TemplateStep, true), QStringLiteral("Quit"));
    EXPECT_EQ(prevButtonTitle(TemplateStep, false), QStringLiteral("Previous"));
    EXPECT_EQ(prevButtonTitle(StandardFeedStep, true), QStringLiteral("Previous"));
    EXPECT_TRUE(canGoBack(TemplateStep, true));
    EXPECT_FALSE(canGoBack(TemplateStep, false));
    EXPECT_TRUE(canGoBack(SparkleAppcastStep, false));
    EXPECT_EQ(helpAnchor(TemplateStep, true), QStringLiteral("getting_started"));
    EXPECT_EQ(helpAnchor(TemplateStep, false), QStringLiteral("new_feed"));
}

// One way to spoil the valid entries and the failure expected for it. The change may break several
// fields at once; the texts and key then show which check ran first.
struct VLValidationRow
{
    const char *name;
    std::function<void(VLNewFeedEntries &)> change;
    const char *description;
    const char *failureReason;
    const char *key;
};

// Runs one check over a table of spoiled entries, after proving that it accepts the unspoiled
// ones. Without that first expectation a check that always failed could satisfy a row for the
// wrong reason. Domain and code are the same for all failures, so the description, reason and key
// tell them apart.
void expectFailures(const std::function<std::optional<VLNewFeedFailure>(const VLNewFeedEntries &)> &validate,
                    const QList<VLValidationRow> &rows)
{
    EXPECT_FALSE(validate(validEntries())) << "the valid entries pass";
    for (const VLValidationRow &row : rows) {
        SCOPED_TRACE(row.name);
        // Each row starts from fresh entries, so a field cleared by one row cannot cause the
        // failure of the next.
        VLNewFeedEntries entries = validEntries();
        row.change(entries);
        const std::optional<VLNewFeedFailure> failure = validate(entries);
        // Guards the dereferences below. A fatal assertion returns from this helper only: the
        // remaining rows are skipped, but the calling test carries on.
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->error.domain(), QStringLiteral("VLNewFeedPanel"));
        EXPECT_EQ(failure->error.code(), 10001);
        EXPECT_EQ(failure->error.localizedDescription(), QString::fromUtf8(row.description));
        EXPECT_EQ(failure->error.localizedFailureReason(), QString::fromUtf8(row.failureReason));
        EXPECT_EQ(failure->key, QString::fromLatin1(row.key));
    }
}

// The first row clears both title and link and expects the title's failure, which fixes the order
// of those two checks. The other rows clear one field each.
TEST(VLNewFeedValidationTests, TheStandardStepStopsAtItsFirstFailure)
{
    expectFailures(VLNewFeedValidation::validateStandardFeedStep,
                   {{"no title, no link", [](auto &e) { e.title.clear(); e.link.clear(); }, "No Feed Title is specified.",
                     "Enter a name for this feed and try again.", "title"},
                    {"no link", [](auto &e) { e.link.clear(); }, "No Web Site is specified.",
                     "Enter the URL of the web site where this feed can be found and try again.", "link"},
                    {"no description", [](auto &e) { e.descriptionText.clear(); }, "No Description is specified.",
                     "Enter a description of this feed and try again.", "descriptionText"}});
}

// Two rows carry a second fault to pin the order: a missing title is reported before a missing
// category, and a missing category before missing artwork. The owner rows show that name and
// e-mail must come as a pair, and that the at sign needs text on both sides.
TEST(VLNewFeedValidationTests, ThePodcastStepChecksChannelOwnerAndArtworkInOrder)
{
    expectFailures(
        VLNewFeedValidation::validateiTunesPodcastStep,
        {{"no title", [](auto &e) { e.title.clear(); e.hasCategory = false; }, "No Podcast Title is specified.",
          "Enter a name for this podcast.", "title"},
         {"no link", [](auto &e) { e.link.clear(); }, "No Web Site is specified.",
          "Enter the URL of the web site where this podcast can be found.", "link"},
         {"no description", [](auto &e) { e.descriptionText.clear(); }, "No Description is specified.",
          "Enter a description of this podcast.", "descriptionText"},
         {"no category", [](auto &e) { e.hasCategory = false; e.imageURL.clear(); }, "No category chosen.",
          "Choose a category.", "iTunesCategories"},
         {"owner name without e-mail", [](auto &e) { e.ownerEmail.clear(); }, "No Owner Email entered.",
          "When an Owner Name is entered you must also enter the owner's email address.", "iTunesOwnerEmail"},
         {"owner e-mail without name", [](auto &e) { e.ownerName.clear(); }, "No Owner Name entered.",
          "When an Owner Email is entered you must also enter the owner's name.", "iTunesOwnerName"},
         {"at sign first", [](auto &e) { e.ownerEmail = QStringLiteral("@example.com"); },
          "Owner Email is not a valid email address.", "Enter a valid email address for the owner.",
          "iTunesOwnerEmail"},
         {"at sign last", [](auto &e) { e.ownerEmail = QStringLiteral("ada@"); },
          "Owner Email is not a valid email address.", "Enter a valid email address for the owner.",
          "iTunesOwnerEmail"},
         {"no at sign", [](auto &e) { e.ownerEmail = QStringLiteral("ada"); },
          "Owner Email is not a valid email address.", "Enter a valid email address for the owner.",
          "iTunesOwnerEmail"},
         {"no artwork", [](auto &e) { e.imageURL.clear(); }, "No Podcast artwork provided.",
          "Add some artwork for your podcast.", "iTunesImageURL"}});

    // Clearing only one of the two fields fails in the table above; clearing both must pass.
    VLNewFeedEntries noOwner = validEntries();
    noOwner.ownerName.clear();
    noOwner.ownerEmail.clear();
    EXPECT_FALSE(VLNewFeedValidation::validateiTunesPodcastStep(noOwner)) << "the owner is optional";
}

// The failures are told apart by description alone, and a null description marks an address that
// must be accepted. The "png" row is written .PNG, so the extension is compared ignoring case, and
// the "jpg" row shows that plain http is enough.
TEST(VLNewFeedValidationTests, ArtworkAddressesAreCheckedForExtensionSchemeAndLength)
{
    const QString base = QStringLiteral("https://example.com/");
    // Pads the address with the letter a to an exact total length. The base has 20 characters and
    // ".png" has 4, so a length of 255 takes 231 letters and 256 takes 232.
    const auto addressOfLength = [&base](qsizetype length, const QString &ending) {
        return QUrl(base + QString(length - base.size() - ending.size(), QLatin1Char('a')) + ending);
    };
    const char *tooLong = "Podcast Image URL is too long.";
    struct Row
    {
        const char *name;
        QUrl url;
        const char *description;
    };
    // The limit is inclusive: 255 characters pass and 256 fail. The last row is both too long and
    // a GIF and expects the length message, so length is checked before the extension.
    const QList<Row> rows = {
        {"png", QUrl(QStringLiteral("https://example.com/art.PNG")), nullptr},
        {"jpg", QUrl(QStringLiteral("http://example.com/art.jpg")), nullptr},
        {"gif", QUrl(QStringLiteral("https://example.com/art.gif")), "Podcast Image is not a JPEG or PNG image."},
        {"ftp", QUrl(QStringLiteral("ftp://example.com/art.png")), "Podcast Image URL is not a http URL."},
        {"255 characters", addressOfLength(255, QStringLiteral(".png")), nullptr},
        {"256 characters", addressOfLength(256, QStringLiteral(".png")), tooLong},
        {"256 characters, wrong extension", addressOfLength(256, QStringLiteral(".gif")), tooLong},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const std::optional<VLNewFeedFailure> failure = VLNewFeedValidation::validateArtwork(row.url, {});
        if (!row.description) {
            // The streamed text is evaluated only when the expectation fails, that is when a
            // failure exists, so the empty optional is not dereferenced on the passing path.
            EXPECT_FALSE(failure) << failure->error.toString().toStdString();
            continue;
        }
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->error.localizedDescription(), QString::fromLatin1(row.description));
        EXPECT_EQ(failure->key, QStringLiteral("iTunesImageURL"));
    }
    // The reason quotes both the limit and the actual length, so the number has to come from the
    // address and not from a fixed text.
    EXPECT_EQ(VLNewFeedValidation::validateArtwork(addressOfLength(300, QStringLiteral(".png")), {})
                  ->error.localizedFailureReason(),
              QStringLiteral("The Podcast Image field can contain a maximum of 255 characters but the current length "
                             "of this field is 300 characters."));

    // A local file answers with its upload record's own complaint.
    const QUrl file = QUrl::fromLocalFile(QStringLiteral("/nonexistent/art.png"));
    // No upload complaint means no failure, even though the path names no file: for a local
    // address the verdict rests on the error passed in.
    EXPECT_FALSE(VLNewFeedValidation::validateArtwork(file, {}));
    const VLError missing = VLError::withDescription(QStringLiteral("File Upload"), 1, QStringLiteral("Gone"),
                                                     QStringLiteral("Choose it again."));
    const std::optional<VLNewFeedFailure> failure = VLNewFeedValidation::validateArtwork(file, missing);
    ASSERT_TRUE(failure);
    // The upload's error must come through unchanged, with its own domain and code; validation
    // only adds the key of the artwork field.
    EXPECT_EQ(failure->error, missing);
    EXPECT_EQ(failure->key, QStringLiteral("iTunesImageURL"));
}

// Three states of signing are covered: switched on without a key path, with a path to no file, and
// with an existing file. The unspoiled entries stand for signing switched off, where no key is
// asked for.
TEST(VLNewFeedValidationTests, TheAppcastSettingsNeedAnExistingKeyOnlyWhenSigningWithDSA)
{
    const QString folder = VLTest::makeTemporaryFolder();
    const QString key = folder + QStringLiteral("/dsa_priv.pem");
    QFile keyFile(key);
    // Opening for writing creates the file. It stays empty, which is enough because the check asks
    // for existence and not for a usable key.
    ASSERT_TRUE(keyFile.open(QIODevice::WriteOnly));
    keyFile.close();
    const char *reason = "Choose the private DSA signature file name for the feed.";
    expectFailures(VLNewFeedValidation::validateSparkleSettings,
                   {{"no key", [](auto &e) { e.automaticallyGenerateDSASignatures = true; },
                     "Private DSA Signature file is empty.", reason, "SparklePrivateDSAFile"},
                    {"missing key",
                     [&folder](auto &e) {
                         // Both fields are needed: with signing left off, the missing file would
                         // not be looked at and the row would see no failure.
                         e.automaticallyGenerateDSASignatures = true;
                         e.privateDSAKeyFilePath = folder + QStringLiteral("/gone.pem");
                     },
                     "Private DSA Signature file doesn't exist.", reason, "SparklePrivateDSAFile"}});
    VLNewFeedEntries signing = validEntries();
    signing.automaticallyGenerateDSASignatures = true;
    signing.privateDSAKeyFilePath = key;
    EXPECT_FALSE(VLNewFeedValidation::validateSparkleSettings(signing));
}

// The "empty" row also sets a path without a file name, the shape filePath gives for an empty
// name. The "taken" row needs name and path to agree, since the path finds the existing file and
// the name is quoted in the reason.
TEST(VLNewFeedValidationTests, TheFileNameMustBeGivenAndFree)
{
    const QString folder = VLTest::makeTemporaryFolder();
    QFile taken(folder + QStringLiteral("/taken.xml"));
    ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
    taken.close();
    expectFailures(VLNewFeedValidation::validateFilename,
                   {{"empty", [](auto &e) { e.filename.clear(); e.filePath = QStringLiteral("/nonexistent"); },
                     "No file name is specified.", "Enter a file name for the feed on your computer.", "filename"},
                    {"taken",
                     [&folder](auto &e) {
                         e.filename = QStringLiteral("taken.xml");
                         e.filePath = folder + QStringLiteral("/taken.xml");
                     },
                     "A file with that name already exists.",
                     "A file with the name \"taken.xml\" already exists in this location. Choose another name.",
                     "filename"}});
}

// The entries start with two faults, a missing category and signing without a key, and the
// template decides which is reported. With both extensions the category comes first; once it is
// set, the key failure appears, so the podcast checks run before the appcast ones.
TEST(VLNewFeedValidationTests, AStepRunsItsChecksInOrderAndATemplateOfBothExtensionsRunsBoth)
{
    VLNewFeedEntries entries = validEntries();
    entries.automaticallyGenerateDSASignatures = true;
    entries.hasCategory = false;
    // Captures the entries by reference, so later changes to them are seen by the next call. An
    // empty string stands for a step that passed.
    const auto descriptionFor = [&entries](const std::shared_ptr<VLTemplate> &itemTemplate) {
        const std::optional<VLNewFeedFailure> failure = VLNewFeedValidation::validateStep(itemTemplate.get(), entries);
        return failure ? failure->error.localizedDescription() : QString();
    };
    EXPECT_EQ(descriptionFor(templateWith(false, false)), QString()) << "the standard step has no podcast checks";
    EXPECT_EQ(descriptionFor(templateWith(false, true)), QStringLiteral("Private DSA Signature file is empty."));
    EXPECT_EQ(descriptionFor(templateWith(true, false)), QStringLiteral("No category chosen."));
    EXPECT_EQ(descriptionFor(templateWith(true, true)), QStringLiteral("No category chosen."));
    entries.hasCategory = true;
    EXPECT_EQ(descriptionFor(templateWith(true, true)), QStringLiteral("Private DSA Signature file is empty."));

    // The file name is settled just before it is checked, and only once the fields before it pass.
    entries.automaticallyGenerateDSASignatures = false;
    entries.filename.clear();
    int preparations = 0;
    const auto prepare = [&preparations](VLNewFeedEntries &settled) {
        ++preparations;
        settled.filename = QStringLiteral("settled.xml");
    };
    // The file name was just cleared and would fail on its own, so passing shows that the name set
    // by the callback is the one checked. The temporary template lives until the end of the full
    // expression, which keeps the raw pointer valid during the call.
    EXPECT_FALSE(VLNewFeedValidation::validateStep(templateWith(true, true).get(), entries, prepare));
    EXPECT_EQ(preparations, 1);
    entries.title.clear();
    // The null template runs the standard step, whose title check fails first. The count staying
    // at 1 shows that the callback was not reached.
    EXPECT_TRUE(VLNewFeedValidation::validateStep(nullptr, entries, prepare));
    EXPECT_EQ(preparations, 1);
}

// Names made from a title and names typed by the user take separate paths. A title has its slash
// replaced, gets the .xml ending and is numbered if taken; a title that is blank or empty gives an
// empty name, which the file name check then reports.
TEST(VLNewFeedFilenameTests, TheTitleGivesAUniqueSanitisedName)
{
    const QString folder = VLTest::makeTemporaryFolder();
    // Has to run before the file below is created, while the plain name is still free.
    EXPECT_EQ(VLNewFeedFilename::automaticFilename(QStringLiteral("A/B News"), folder), QStringLiteral("A-B News.xml"));
    // Differs from the wanted "A-B News.xml" in letter case only. On a case-sensitive file system
    // a plain existence test would miss it and hand out the same name without a number.
    QFile first(folder + QStringLiteral("/a-b news.xml"));
    ASSERT_TRUE(first.open(QIODevice::WriteOnly));
    first.close();
    EXPECT_EQ(VLNewFeedFilename::automaticFilename(QStringLiteral("A/B News"), folder), QStringLiteral("A-B News 1.xml"))
        << "compared ignoring case";
    EXPECT_EQ(VLNewFeedFilename::automaticFilename(QStringLiteral("   "), folder), QString()) << "never a bare .xml";
    EXPECT_EQ(VLNewFeedFilename::automaticFilename(QString(), folder), QString());

    // A typed name must stay a single component inside the target folder: no slash may survive,
    // and a leading dot is replaced, as in ".hidden.xml" becoming "-hidden.xml".
    const QString escaping = VLNewFeedFilename::typedFilename(QStringLiteral("../../etc/feed.xml"));
    EXPECT_FALSE(escaping.contains(u'/'));
    EXPECT_FALSE(escaping.startsWith(u'.'));
    EXPECT_EQ(VLNewFeedFilename::typedFilename(QStringLiteral(".hidden.xml")), QStringLiteral("-hidden.xml"));
    EXPECT_EQ(VLNewFeedFilename::filePath(folder, QStringLiteral("x.xml")), folder + QStringLiteral("/x.xml"));
    // An empty name gives the folder itself, without a trailing slash.
    EXPECT_EQ(VLNewFeedFilename::filePath(folder, QString()), folder);
    // The custom folder counts only when the switch is on and the folder is not empty; the other
    // two cases fall back to the default.
    EXPECT_EQ(VLNewFeedFilename::targetDirectory(true, QStringLiteral("/custom"), folder), QStringLiteral("/custom"));
    EXPECT_EQ(VLNewFeedFilename::targetDirectory(true, QString(), folder), folder);
    EXPECT_EQ(VLNewFeedFilename::targetDirectory(false, QStringLiteral("/custom"), folder), folder);
}

TEST(VLNewFeedSizingTests, TheStepAreaFitsBetweenTheParentsTopAndTheScreensBottom)
{
    const QRect screen(0, 0, 1600, 1000);
    // The parent's frame starts at y 100; 60 points of it are title and toolbar; the sheet has 120 points
    // outside its step area.
    EXPECT_EQ(VLNewFeedSizing::maxClipViewHeight(QRect(0, 100, 800, 600), 540, screen, 520, 400), 1000 - 100 - 60 - 120);
    // Here the room is 1000 - 700 - 60 - 120 = 120, which is raised to the minimum of 400.
    EXPECT_EQ(VLNewFeedSizing::maxClipViewHeight(QRect(0, 700, 800, 300), 240, screen, 520, 400), 400)
        << "at least 400";
    // The room is 450 - 0 - 60 - 120 = 270, raised to 400 and then cut to 450 - 120 = 330. The
    // screen limit therefore has to be applied after the minimum.
    EXPECT_EQ(VLNewFeedSizing::maxClipViewHeight(QRect(0, 0, 800, 300), 240, QRect(0, 0, 800, 450), 520, 400), 450 - 120)
        << "never taller than the screen, whatever the minimum";

    // The template step adds 10 to its content and then applies the limit: 300 gives 310, while
    // 495 would give 505 and is cut to 500. The information step adds nothing.
    EXPECT_EQ(VLNewFeedSizing::templateStepHeight(300, 500), 310);
    EXPECT_EQ(VLNewFeedSizing::templateStepHeight(495, 500), 500);
    EXPECT_EQ(VLNewFeedSizing::informationStepHeight(380, 500), 380);
    EXPECT_EQ(VLNewFeedSizing::informationStepHeight(900, 500), 500);
    // The top stays at 50 while the width shrinks around the centre: (601 - 400) / 2 is 100 in
    // whole numbers, so the left edge moves from 100 to 200.
    EXPECT_EQ(VLNewFeedSizing::frameKeepingTopAndCentre(QRect(100, 50, 601, 300), QSize(400, 500)),
              QRect(200, 50, 400, 500));
}

// Each entry's value is the text that categoriesForValue turns back into categories and that
// selectedValue must reproduce. A subcategory's value joins both names with ">", and an empty
// value stands for no category.
TEST(VLNewFeedCategoryMenuTests, GroupsListSubcategoriesAndChoosingReplacesTheCategories)
{
    const QList<VLNewFeedCategoryMenu::Entry> entries = VLNewFeedCategoryMenu::entries();
    // The accesses to entries 1 and 2 below need at least three entries.
    ASSERT_GT(entries.size(), 2);
    EXPECT_EQ(entries.first().title, QStringLiteral("No Category"));
    EXPECT_TRUE(entries.first().value.isEmpty());
    EXPECT_TRUE(entries.first().separatorAfter);
    const std::shared_ptr<VLiTunesCategory> first = VLiTunesCategory::categories().first();
    EXPECT_EQ(entries.at(1).value, first->text());
    EXPECT_EQ(entries.at(1).indentationLevel, 0);
    const QList<std::shared_ptr<VLiTunesCategory>> subcategories = VLiTunesCategory::subcategoriesForCategory(*first);
    ASSERT_FALSE(subcategories.isEmpty());
    EXPECT_EQ(entries.at(2).value, first->text() + u'>' + subcategories.first()->text());
    EXPECT_EQ(entries.at(2).indentationLevel, 1);
    // The first group starts at index 1 with the category itself, followed by its subcategories,
    // so its last entry is at 1 plus their count. With 3 subcategories that would be index 4.
    EXPECT_TRUE(entries.at(1 + subcategories.size()).separatorAfter);

    auto attributes = VLLibraryObject::create<VLiTunesChannelAttributes>();
    EXPECT_EQ(VLNewFeedCategoryMenu::selectedValue(*attributes), QString());
    attributes->setCategories(VLNewFeedCategoryMenu::categoriesForValue(entries.at(2).value));
    ASSERT_EQ(attributes->categories().size(), 1);
    EXPECT_EQ(attributes->categories().first()->text(), first->text());
    ASSERT_EQ(attributes->categories().first()->subcategories().size(), 1);
    EXPECT_EQ(VLNewFeedCategoryMenu::selectedValue(*attributes), entries.at(2).value);
    // Choosing the category alone after one of its subcategories must drop the subcategory, not
    // add to the earlier choice.
    attributes->setCategories(VLNewFeedCategoryMenu::categoriesForValue(first->text()));
    EXPECT_EQ(VLNewFeedCategoryMenu::selectedValue(*attributes), first->text());
    EXPECT_TRUE(attributes->categories().first()->subcategories().isEmpty());
    EXPECT_TRUE(VLNewFeedCategoryMenu::categoriesForValue(QString()).isEmpty());
}

} // namespace
