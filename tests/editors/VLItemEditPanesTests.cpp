/*
 * Tests the extra rows an item editor gets for appcast, Dublin Core, Media RSS and WordPress data.
 * The first group calls the rule functions directly, with plain values and no window. The second
 * opens a real editor through the fixture, takes a pane from it and checks that a command reaches
 * the working copy, the fields and, for uploads, the server's folder. File choosers are answered
 * at once by a replacement presenter, alerts wait in the fixture's sheet list, and signing and
 * uploading end later, so those tests wait before reading results. Feed extensions have to be on
 * before the editor opens.
 */
#include "VLItemEditorTestFixture.h"
#include "VLMemoryKeychain.h"
#include "VLVsftpdServer.h"

#include "controls/VLActionTextField.h"
#include "controls/VLAutoCompleteField.h"
#include "controls/VLFileDropTextField.h"
#include "controls/VLOpenPanel.h"
#include "controls/VLTokenField.h"
#include "editors/VLDublinCoreItemEditController.h"
#include "editors/VLMediaItemEditController.h"
#include "editors/VLMediaItemEditRules.h"
#include "editors/VLSparkleItemEditController.h"
#include "editors/VLSparkleItemEditRules.h"
#include "editors/VLWordPressItemEditController.h"
#include "editors/VLWordPressTagRules.h"
#include "feedxml/VLDublinCoreItemAttributes.h"
#include "feedxml/VLMediaItemAttributes.h"
#include "feedxml/VLSparkleItemAttributes.h"
#include "feedxml/VLSparkleItemEnclosure.h"
#include "feedxml/VLSparkleSettings.h"
#include "feedxml/VLiTunesChannelAttributes.h"
#include "feedxml/VLiTunesItemAttributes.h"
#include "model/VLFeedAttributes.h"
#include "model/VLFeedImage.h"
#include "platform/VLAddressBook.h"
#include "platform/VLKeychain.h"
#include "platform/VLUserDefaults.h"
#include "publishing/VLMediaThumbnailImageUpload.h"
#include "publishing/ui/VLFileUploadSettingsPanel.h"
#include "publishing/ui/VLUploadMediaThumbnailPanel.h"
#include "publishing/ui/VLUploadProgressPanel.h"
#include "servers/VLFTPServer.h"
#include "servers/VLFileServer.h"
#include "weblogs/VLWeblog.h"
#include "weblogs/VLWeblogItemAttributes.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>
#include <sodium.h>

namespace {

// --- Rules without a window

TEST(VLSparkleItemEditRules, TheSystemPlaceholderIsMajorAndMinorWithMissingPartsZero)
{
    // Only the first two parts count, and each is read as a number: "22.04" becomes "22.4",
    // "13.5.1" loses its last part, and "12" gets a zero minor. Text that holds no number, like
    // "rolling" or an empty string, ends as "0.0".
    const std::pair<const char *, const char *> cases[] = {
        {"12", "12.0"}, {"22.04", "22.4"}, {"", "0.0"}, {"13.5.1", "13.5"}, {"rolling", "0.0"}};
    for (const auto &[version, placeholder] : cases)
        EXPECT_EQ(VLSparkleItemEditRules::systemVersionPlaceholder(QLatin1String(version)), QLatin1String(placeholder))
            << version;
}

TEST(VLSparkleItemEditRules, SigningCommandsNeedTheKeyFileAndTheUploadFile)
{
    using VLSparkleItemEditRules::validateAction;
    const struct
    {
        // The first two flags are the input, the last three the expected answers. Signing a chosen
        // file with DSA needs just the key file, signing the upload with DSA needs both, and
        // signing the upload with EdDSA needs just the upload, because its key isn't read from
        // that file.
        bool key;
        bool upload;
        bool dsaFile, dsaUpload, edDSAUpload;
    } cases[] = {
        {false, false, false, false, false},
        {true, false, true, false, false},
        {false, true, false, false, true},
        {true, true, true, true, true},
    };
    for (const auto &c : cases) {
        const VLSparkleItemEditRules::SigningState state{c.key, c.upload};
        EXPECT_EQ(validateAction("generateDSASignatureForFile", state), c.dsaFile) << c.key << c.upload;
        EXPECT_EQ(validateAction("generateDSASignatureForEnclosureUpload", state), c.dsaUpload) << c.key << c.upload;
        EXPECT_EQ(validateAction("generateEdDSASignatureForEnclosureUpload", state), c.edDSAUpload) << c.key << c.upload;
        // These two commands stay enabled in all four states: a missing EdDSA key is reported when
        // signing is tried, not by disabling the command.
        EXPECT_TRUE(validateAction("generateEdDSASignatureForFile", state));
        EXPECT_TRUE(validateAction("chooseReleaseNotesFileToUpload", state));
    }
}

TEST(VLSparkleItemEditRules, CompletionsAddTheLinksSetAndEachSystemOnce)
{
    const QUrl feedLink(QStringLiteral("https://example.com/"));
    const QUrl itemLink(QStringLiteral("https://example.com/1"));
    EXPECT_EQ(VLSparkleItemEditRules::releaseNotesCompletions({"https://a/notes.html"}, feedLink, itemLink),
              (QStringList{"https://a/notes.html", "https://example.com/", "https://example.com/1"}));
    // A feed without a link still offers the item's.
    EXPECT_EQ(VLSparkleItemEditRules::releaseNotesCompletions({}, QUrl(), itemLink), QStringList{"https://example.com/1"});
    EXPECT_EQ(VLSparkleItemEditRules::releaseNotesCompletions({}, feedLink, QUrl()), QStringList{"https://example.com/"});
    // Repeated entries collapse into their first position and the known systems follow in a fixed
    // order. "linux" is already there from the input, so only "macos" and "windows" are appended.
    EXPECT_EQ(VLSparkleItemEditRules::operatingSystemCompletions({"linux", "haiku", "linux"}),
              (QStringList{"linux", "haiku", "macos", "windows"}));
}

TEST(VLSparkleItemEditRules, ReleaseNotesAreExactlyOneHTMLFile)
{
    const QString folder = VLTest::makeTemporaryFolder();
    const QString notes =
        VLTest::writeFile(folder, QStringLiteral("notes.html"), "<html><body>New</body></html>");
    const QString more = VLTest::writeFile(folder, QStringLiteral("more.html"), "<html></html>");
    const QString picture = folder + QStringLiteral("/shot.png");
    QImage(4, 4, QImage::Format_RGB32).save(picture);
    // The list must hold one file and it must be HTML, so a second HTML file, a picture alone and
    // an empty list are each refused.
    EXPECT_TRUE(VLSparkleItemEditRules::acceptsReleaseNotesFiles({notes}));
    EXPECT_FALSE(VLSparkleItemEditRules::acceptsReleaseNotesFiles({notes, more}));
    EXPECT_FALSE(VLSparkleItemEditRules::acceptsReleaseNotesFiles({picture}));
    EXPECT_FALSE(VLSparkleItemEditRules::acceptsReleaseNotesFiles({}));
    // Thumbnails follow a looser rule than release notes: only the first file is judged and the
    // rest are ignored, so the same two files pass or fail by their order.
    EXPECT_TRUE(VLMediaItemEditRules::acceptsThumbnailFiles({picture, notes}));
    EXPECT_FALSE(VLMediaItemEditRules::acceptsThumbnailFiles({notes, picture}));
}

TEST(VLMediaItemEditRules, InsertCommandsNeedTheirAddressAndCompletionsKeepTheirOrder)
{
    VLMediaItemEditRules::ThumbnailSources sources;
    for (const char *action : {"insertItemITunesImageIntoThumbnail", "insertFeedITunesImageIntoThumbnail",
                               "insertFeedImageIntoThumbnail", "editThumbnailUploadSettings"})
        EXPECT_FALSE(VLMediaItemEditRules::validateAction(action, sources)) << action;
    // Choosing a file needs no address to start from, so it is enabled even with empty sources,
    // and completions then return the input unchanged.
    EXPECT_TRUE(VLMediaItemEditRules::validateAction("chooseThumbnailImageFile", sources));
    EXPECT_EQ(VLMediaItemEditRules::thumbnailCompletions({"a"}, sources), QStringList{"a"});

    sources.itemITunesImageURL = QUrl(QStringLiteral("https://example.com/item.png"));
    // The feed's podcast image is a local file here. That is enough for the insert command, but a
    // completion has to be an online address, so the list below offers the separate online URL and
    // never this one.
    sources.feedITunesImageURL = QUrl(QStringLiteral("file:///art/feed.png"));
    sources.feedITunesOnlineImageURL = QUrl(QStringLiteral("https://example.com/feed.png"));
    sources.feedImageURL = QUrl(QStringLiteral("https://example.com/image.png"));
    sources.hasUpload = true;
    for (const char *action : {"insertItemITunesImageIntoThumbnail", "insertFeedITunesImageIntoThumbnail",
                               "insertFeedImageIntoThumbnail", "editThumbnailUploadSettings"})
        EXPECT_TRUE(VLMediaItemEditRules::validateAction(action, sources)) << action;
    // The podcast addresses only in a podcast feed.
    EXPECT_EQ(VLMediaItemEditRules::thumbnailCompletions({"a"}, sources),
              (QStringList{"a", "https://example.com/image.png"}));
    sources.usesITunes = true;
    EXPECT_EQ(VLMediaItemEditRules::thumbnailCompletions({"a"}, sources),
              (QStringList{"a", "https://example.com/item.png", "https://example.com/feed.png",
                           "https://example.com/image.png"}));
}

TEST(VLWordPressTagRules, CompletionsKeepTheTypedCaseAndAddingDropsBlanksAndKnownTags)
{
    using namespace VLWordPressTagRules;
    // A completion must begin with what was typed, ignoring case, so "Press" is out. The typed
    // letters replace the tag's own: "wor" plus "dPress" gives "wordPress". The result is sorted
    // without regard to case, which puts "wordle" first.
    EXPECT_EQ(tagCompletions({"WordPress", "work", "Wordle", "Press"}, QStringLiteral("wor"), {}),
              (QStringList{"wordle", "wordPress", "work"}));
    // Tags the item already has are left out, also when they differ in case.
    EXPECT_EQ(tagCompletions({"WordPress", "work"}, QStringLiteral("wor"), {"wordpress"}), QStringList{"work"});
    EXPECT_TRUE(tagCompletions({}, QStringLiteral("wor"), {}).isEmpty());
    // Each entry is trimmed first. " WordPress " then equals a known tag, the blank one becomes
    // empty, and the last "New" repeats the one accepted earlier in the same batch, so a single
    // tag remains.
    EXPECT_EQ(tagsToAdd({" WordPress ", "\tNew\n", "  ", "New"}, {"WordPress"}), QStringList{"New"});
}

// --- The panes in an open editor

class VLItemEditPanesTests : public VLItemEditorTestFixture
{
protected:
    // Replaces the file chooser with one that records the request and answers immediately with
    // chosenFile. The value is read when the chooser opens, so a test sets it before it runs the
    // command. The keychain is emptied too, so no test starts with a signing key.
    void SetUp() override
    {
        VLItemEditorTestFixture::SetUp();
        m_folder = VLTest::makeTemporaryFolder();
        m_previousOpenPanel = VLOpenPanel::setPresenter([this](const VLOpenPanel::Request &request,
                                                               VLOpenPanel::Completion done) {
            openRequests.append(request);
            done(chosenFile);
        });
        VLMemoryKeychain::installed().reset();
    }

    void TearDown() override
    {
        // The installed presenter captures this fixture, so it has to be replaced before the
        // fixture goes away; a later chooser would otherwise call into a destroyed object.
        VLOpenPanel::setPresenter(m_previousOpenPanel);
        VLUserDefaults &defaults = VLUserDefaults::standardUserDefaults();
        // Standard defaults outlive a single test. A remembered folder left behind would change
        // where the chooser starts in the next one, and a leftover completion switch would change
        // its suggestions.
        for (const char *key : {"VLAutoCompleteFields", "VLLastEnclosureDirectory", "VLLastImageDirectory",
                                "VLLastReleaseNotesDirectory"})
            defaults.removeObjectForKey(QLatin1String(key));
        VLMemoryKeychain::installed().reset();
        VLItemEditorTestFixture::TearDown();
    }

    // Looks in the editor last stored in m_editor, which must be set first. The result is null
    // both when the editor has no such pane and when the pane is of another class, so callers
    // check it before use.
    template <typename Pane> Pane *pane(VLItemEditorMenuRules::Pane kind) const
    {
        return qobject_cast<Pane *>(m_editor->pane(kind));
    }

    // Switches the appcast extension on before opening, since the editor makes its panes from the
    // feed's settings. It returns a value, so it can't use the ASSERT macros, which need a void
    // function; a failure is recorded and the caller has to stop on a null result.
    VLSparkleItemEditController *openAppcastEditor(const QString &guid = QStringLiteral("one"))
    {
        m_feed->setUseSparkleExtension(true);
        m_editor = openEditor(feedItem(guid));
        auto *sparkle = pane<VLSparkleItemEditController>(VLItemEditorMenuRules::Pane::Sparkle);
        EXPECT_NE(sparkle, nullptr);
        EXPECT_NE(sparkle ? sparkle->sparkleEnclosure() : nullptr, nullptr);
        return sparkle;
    }

    QString writeFile(const QString &name, const QByteArray &bytes) const
    {
        return VLTest::writeFile(m_folder, name, bytes);
    }

    // Waits until the running signature is done or a minute has passed, and returns false in the
    // latter case. It is also true when no signing ever began, so callers go on to check the
    // signature or the alert.
    static bool waitForSigning(const VLSparkleItemEditController &sparkle)
    {
        return VLTest::waitUntil([&sparkle] { return !sparkle.isSigning(); }, std::chrono::seconds(60));
    }

    QString m_folder;
    QString chosenFile;
    QList<VLOpenPanel::Request> openRequests;
    VLOpenPanel::Presenter m_previousOpenPanel;
    // Not owned here. Helpers and tests share it, so a test that opens an editor directly has to
    // store it here before it calls pane().
    VLItemEditController *m_editor = nullptr;
};

TEST_F(VLItemEditPanesTests, AnEditorMakesThePanesOfTheFeedsExtensionsOnceAndMergesTheirRows)
{
    using Pane = VLItemEditorMenuRules::Pane;
    const struct
    {
        bool sparkle, dublinCore, media;
    } cases[] = {{false, false, false}, {true, false, false}, {false, true, true}, {true, true, true}};
    for (const auto &c : cases) {
        m_feed->setUseSparkleExtension(c.sparkle);
        m_feed->setUseDublinCoreExtension(c.dublinCore);
        m_feed->setUseMediaExtension(c.media);
        m_editor = openEditor(feedItem(QStringLiteral("one")));
        EXPECT_EQ(m_editor->pane(Pane::Sparkle) != nullptr, c.sparkle);
        EXPECT_EQ(m_editor->pane(Pane::DublinCore) != nullptr, c.dublinCore);
        EXPECT_EQ(m_editor->pane(Pane::Media) != nullptr, c.media);
        EXPECT_EQ(m_editor->pane(Pane::WordPress), nullptr);
        EXPECT_EQ(m_editor->itemViewForIdentifier(QStringLiteral("SparkleCriticalUpdate")) != nullptr, c.sparkle);
        EXPECT_EQ(m_editor->itemViewForIdentifier(QStringLiteral("DCCreator")) != nullptr, c.dublinCore);
        EXPECT_EQ(m_editor->itemViewForIdentifier(QStringLiteral("MediaThumbnailURL")) != nullptr, c.media);
        // The manager returns the open editor when the same item is asked for again. Without
        // closing it, the next case would look at panes made for the previous case's extensions.
        VLTest::closeAllItemEditors();
    }

    // A pane's rows are complete once it is made, in the order they show.
    m_editor = openEditor(feedItem(QStringLiteral("one")));
    // Built directly on the editor's item, not obtained from the editor, so the list holds the
    // rows of this pane alone, without those the editor merges from the others.
    const VLSparkleItemEditController sparkle(m_editor->item(), *m_editor);
    const QStringList identifiers{"SparkleVersion", "SparkleShortVersion", "SparkleDeltaFrom", "SparkleSystemVersion",
                                  "SparkleOS", "SparkleReleaseNotes", "SparkleEdDSASignature", "SparkleSignature",
                                  "SparkleCriticalUpdate"};
    EXPECT_EQ(sparkle.itemIdentifiers(), identifiers);
    EXPECT_EQ(sparkle.itemViews().size(), identifiers.size());
    for (const QString &identifier : identifiers)
        EXPECT_NE(sparkle.itemViews().value(identifier), nullptr) << identifier.toStdString();

    // Extensions switched on while the editor is open get their panes when the template changes, and a
    // WordPress weblog brings its pane; each pane only once.
    m_feed->setUseMediaExtension(true);
    m_editor->updateTemplate();
    QObject *media = m_editor->pane(Pane::Media);
    ASSERT_NE(media, nullptr);
    EXPECT_NE(m_editor->itemViewForIdentifier(QStringLiteral("MediaThumbnailURL")), nullptr);
    auto weblog = VLWeblog::weblog();
    weblog->setWeblogSoftware(1);
    m_feed->feedAttributes()->setWeblog(weblog);
    // Assigning the weblog is enough to bring the pane; no template update comes between the two
    // lines.
    QObject *wordPress = m_editor->pane(Pane::WordPress);
    ASSERT_NE(wordPress, nullptr);
    EXPECT_NE(m_editor->itemViewForIdentifier(QStringLiteral("WordPressTags")), nullptr);
    // Both triggers are repeated. The pointers must stay the same and the merged list must hold
    // the row once, since a second pane would show its rows twice and compete for the same item.
    m_editor->updateTemplate();
    m_feed->feedAttributes()->setWeblog(weblog);
    EXPECT_EQ(m_editor->pane(Pane::Media), media);
    EXPECT_EQ(m_editor->pane(Pane::WordPress), wordPress);
    EXPECT_EQ(m_editor->itemIdentifiers().count(QStringLiteral("MediaThumbnailURL")), 1);

    // A new working copy reaches every pane.
    m_editor->setItem(feedItem(QStringLiteral("two")));
    // Panes keep their own reference to the item. One left on the old copy would write its edits
    // into an object the editor no longer saves, and a different undo manager would split the
    // editor's undo history.
    for (VLItemEditViewController *itemPane : m_editor->itemPanes()) {
        EXPECT_EQ(itemPane->item(), m_editor->item());
        EXPECT_EQ(itemPane->undoManager(), m_editor->undoManager());
    }
}

TEST_F(VLItemEditPanesTests, CommittingStopsAtTheFirstPaneThatRefuses)
{
    m_feed->setUseDublinCoreExtension(true);
    VLSparkleItemEditController *sparkle = openAppcastEditor();
    ASSERT_NE(sparkle, nullptr);
    auto *dublinCore = pane<VLDublinCoreItemEditController>(VLItemEditorMenuRules::Pane::DublinCore);
    ASSERT_NE(dublinCore, nullptr);
    // The bracket of the IPv6 host is never closed, so this can't be parsed as a URL and the pane
    // refuses to commit. Setting text from code clears the modified flag of a Qt line edit, so the
    // flag is set again to stand for typing.
    sparkle->releaseNotesField()->setText(QStringLiteral("http://[::1"));
    sparkle->releaseNotesField()->setModified(true);
    dublinCore->creatorField()->setText(QStringLiteral("Ann Author"));
    dublinCore->creatorField()->setModified(true);
    // The appcast pane commits before the Dublin Core one.
    EXPECT_FALSE(m_editor->commitEditing());
    // The refusal ends the pass before the Dublin Core pane is reached. Its text stays in the
    // field, still modified, so the second commit below stores it without its being entered again.
    EXPECT_TRUE(m_editor->item()->dublinCoreAttributes()->creator().isEmpty());

    sparkle->releaseNotesField()->setText(QStringLiteral("https://example.com/notes.html"));
    sparkle->releaseNotesField()->setModified(true);
    sparkle->fieldForKey(QStringLiteral("enclosure.version"))->setText(QStringLiteral("210"));
    sparkle->fieldForKey(QStringLiteral("enclosure.version"))->setModified(true);
    EXPECT_TRUE(m_editor->commitEditing());
    EXPECT_EQ(m_editor->item()->dublinCoreAttributes()->creator(), QStringLiteral("Ann Author"));
    EXPECT_EQ(m_editor->item()->sparkleAttributes()->releaseNotesLink(), QUrl(QStringLiteral("https://example.com/notes.html")));
    EXPECT_EQ(sparkle->sparkleEnclosure()->version(), QStringLiteral("210"));
}

TEST_F(VLItemEditPanesTests, TheAppcastRowsFollowTheItemsEnclosure)
{
    VLSparkleItemEditController *sparkle = openAppcastEditor();
    ASSERT_NE(sparkle, nullptr);
    VLAutoCompleteField *version = sparkle->fieldForKey(QStringLiteral("enclosure.version"));
    EXPECT_EQ(version->placeholderText(), QStringLiteral("1010"));
    // The expected text comes from the same rule applied to the running system, since the value
    // differs from one machine to the next.
    EXPECT_EQ(sparkle->fieldForKey(QStringLiteral("sparkleAttributes.minimumSystemVersion"))->placeholderText(),
              VLSparkleItemEditRules::systemVersionPlaceholder(QSysInfo::productVersion()));
    EXPECT_TRUE(version->isEnabled());

    // Turns the appcast enclosure into a plain one. The pane then has no enclosure to edit and
    // disables its version row instead of keeping the old object. Nothing refreshes the pane by
    // hand here or below: it follows the item's enclosure by itself.
    m_editor->item()->setEnclosure(VLSparkleItemEnclosure::itemEnclosureWithSparkleEnclosure(m_editor->item()->enclosure()));
    EXPECT_EQ(sparkle->sparkleEnclosure(), nullptr);
    EXPECT_FALSE(version->isEnabled());
    auto appcastEnclosure = VLSparkleItemEnclosure::sparkleEnclosureWithEnclosure(m_editor->item()->enclosure());
    appcastEnclosure->setVersion(QStringLiteral("42"));
    m_editor->item()->setEnclosure(appcastEnclosure);
    // The pane gives out the very object the item holds, not a copy, so values set through it land
    // in the item.
    EXPECT_EQ(sparkle->sparkleEnclosure(), appcastEnclosure.get());
    EXPECT_TRUE(version->isEnabled());
    EXPECT_EQ(version->text(), QStringLiteral("42"));

    // Completions only while completion is on.
    VLUserDefaults::standardUserDefaults().setObject(false, QStringLiteral("VLAutoCompleteFields"));
    EXPECT_FALSE(sparkle->fieldShouldAutoComplete(version));
    VLUserDefaults::standardUserDefaults().setObject(true, QStringLiteral("VLAutoCompleteFields"));
    EXPECT_TRUE(sparkle->fieldShouldAutoComplete(version));
    const QStringList systems = sparkle->completionsForField(sparkle->fieldForKey(QStringLiteral("enclosure.operatingSystem")));
    for (const char *system : {"macos", "windows", "linux"})
        EXPECT_EQ(systems.count(QLatin1String(system)), 1) << system;
    EXPECT_TRUE(sparkle->completionsForField(sparkle->releaseNotesField()).contains(QStringLiteral("https://example.com/1")));
}

TEST_F(VLItemEditPanesTests, AChosenFileIsSignedWithEdDSAAndAMissingKeySaysWhy)
{
    VLSparkleItemEditController *sparkle = openAppcastEditor();
    ASSERT_NE(sparkle, nullptr);
    VLUserDefaults::standardUserDefaults().setObject(m_folder, QStringLiteral("VLLastEnclosureDirectory"));
    const QByteArray release(100000, 'r');
    chosenFile = writeFile(QStringLiteral("Release.zip"), release);

    // No key in the store: the store's own reason, and no signature.
    sparkle->generateEdDSASignatureForFile();
    ASSERT_TRUE(waitForSigning(*sparkle));
    ASSERT_EQ(sheets.pending.size(), 1);
    EXPECT_EQ(sheets.pending.first().alert.messageText, QStringLiteral("Unable to generate EdDSA Signature."));
    // Runs the same signing directly, to get the reason the key store gives. The alert has to pass
    // that text on, and comparing with it avoids tying the test to the wording of one store.
    VLError storeError;
    VLSparkleItemEnclosure::generateEdDSASignatureForFile(chosenFile, &storeError);
    EXPECT_EQ(sheets.pending.first().alert.informativeText, storeError.localizedDescription());
    EXPECT_FALSE(storeError.localizedDescription().isEmpty());
    sheets.answer(0);
    EXPECT_TRUE(sparkle->sparkleEnclosure()->edDSASignature().isEmpty());

    // The seed goes into the keychain as base64 text and is expanded below into a key pair. A
    // signature that verifies against that public key therefore proves the pane used the stored
    // key.
    const QByteArray seed = QByteArray::fromBase64("nWGxne/9WmC6hEr0kuwsxERJxWl7MmkZcDusAxyuf2A=");
    ASSERT_TRUE(VLKeychainSetGenericPassword(VLSparkleSettings::edDSAKeychainService(),
                                             VLSparkleSettings::EdDSAKeychainAccount, QString::fromLatin1(seed.toBase64())));
    sparkle->generateEdDSASignatureForFile();
    EXPECT_TRUE(sparkle->isSigning());
    // A second request meanwhile is ignored.
    EXPECT_FALSE(sparkle->validateAction("generateEdDSASignatureForFile"));
    ASSERT_TRUE(waitForSigning(*sparkle));
    // Two choosers in all, one for the attempt without a key and one for this attempt. The missing
    // key is thus noticed only after a file was chosen.
    ASSERT_EQ(openRequests.size(), 2);
    EXPECT_EQ(openRequests.last().startFolder, m_folder);
    EXPECT_EQ(openRequests.last().prompt, QStringLiteral("Choose"));
    const QByteArray signature = QByteArray::fromBase64(sparkle->sparkleEnclosure()->edDSASignature().toLatin1());
    ASSERT_EQ(signature.size(), int(crypto_sign_BYTES));
    unsigned char publicKey[crypto_sign_PUBLICKEYBYTES];
    unsigned char secretKey[crypto_sign_SECRETKEYBYTES];
    // sodium_init() returns 1 when the library is already initialised, which is likely after
    // signing, so only a negative result is a failure.
    ASSERT_EQ(sodium_init() >= 0, true);
    crypto_sign_seed_keypair(publicKey, secretKey, reinterpret_cast<const unsigned char *>(seed.constData()));
    // The signature covers the file's bytes themselves, not a digest prepared beforehand, so the
    // whole content goes into the check. Zero means that it verified.
    EXPECT_EQ(crypto_sign_verify_detached(reinterpret_cast<const unsigned char *>(signature.constData()),
                                          reinterpret_cast<const unsigned char *>(release.constData()),
                                          quint64(release.size()), publicKey),
              0);
    // Undoable as one step.
    m_editor->undoManager()->undo();
    EXPECT_TRUE(sparkle->sparkleEnclosure()->edDSASignature().isEmpty());

    // A signature made for an item the pane no longer shows goes nowhere.
    const auto signedEnclosure = std::dynamic_pointer_cast<VLSparkleItemEnclosure>(m_editor->item()->enclosure());
    // The shared pointer keeps the first item's enclosure alive after the editor moves on, so the
    // test can still see whether the late signature was written to it.
    ASSERT_NE(signedEnclosure, nullptr);
    sparkle->generateEdDSASignatureForFile();
    m_editor->setItem(feedItem(QStringLiteral("two")));
    ASSERT_TRUE(waitForSigning(*sparkle));
    EXPECT_TRUE(signedEnclosure->edDSASignature().isEmpty());
    // The second item has an appcast enclosure of its own. It must stay unsigned as well: a result
    // belongs to the item it was started for, not to whichever one is showing when it arrives.
    ASSERT_NE(sparkle->sparkleEnclosure(), nullptr);
    EXPECT_TRUE(sparkle->sparkleEnclosure()->edDSASignature().isEmpty());
}

TEST_F(VLItemEditPanesTests, DSASignaturesVerifyWithOpenSSLAndNeedTheKeyFile)
{
    VLSparkleItemEditController *sparkle = openAppcastEditor();
    ASSERT_NE(sparkle, nullptr);
    const std::shared_ptr<VLSparkleSettings> settings = m_feed->feedAttributes()->sparkleSettings();
    ASSERT_NE(settings, nullptr);
    // The path is set but no file exists there, which counts as having no key. EdDSA is unaffected
    // because its key comes from the keychain.
    settings->setPrivateDSAKeyFilePath(m_folder + QStringLiteral("/none.pem"));
    EXPECT_FALSE(sparkle->validateAction("generateDSASignatureForFile"));
    EXPECT_FALSE(sparkle->validateAction("generateDSASignatureForEnclosureUpload"));
    EXPECT_TRUE(sparkle->validateAction("generateEdDSASignatureForFile"));

    const QString key = m_folder + QStringLiteral("/dsa.pem");
    const QString publicKey = m_folder + QStringLiteral("/dsa.pub");
    // Needs the openssl command on the machine. execute() returns the exit code, or a negative
    // value if the program can't be started, so anything but 0 ends the test here.
    ASSERT_EQ(QProcess::execute(QStringLiteral("openssl"), {QStringLiteral("dsaparam"), QStringLiteral("-genkey"),
                                                             QStringLiteral("-out"), key, QStringLiteral("2048")}),
              0);
    ASSERT_EQ(QProcess::execute(QStringLiteral("openssl"), {QStringLiteral("dsa"), QStringLiteral("-in"), key,
                                                             QStringLiteral("-pubout"), QStringLiteral("-out"), publicKey}),
              0);
    settings->setPrivateDSAKeyFilePath(key);
    EXPECT_TRUE(sparkle->validateAction("generateDSASignatureForFile"));
    chosenFile = writeFile(QStringLiteral("Tool 1.0.zip"), QByteArray(70000, 't'));
    sparkle->generateDSASignatureForFile();
    ASSERT_TRUE(waitForSigning(*sparkle));
    const QString signature = sparkle->sparkleEnclosure()->DSASignature();
    ASSERT_FALSE(signature.isEmpty());
    QFile signatureFile(m_folder + QStringLiteral("/signature.bin"));
    ASSERT_TRUE(signatureFile.open(QIODevice::WriteOnly));
    // The enclosure holds the signature as base64 text, while openssl reads the raw bytes from a
    // file. The file is closed before openssl runs, so that nothing is left in the write buffer.
    signatureFile.write(QByteArray::fromBase64(signature.toLatin1()));
    signatureFile.close();
    // The DSA signature is over the file's SHA-1 digest.
    QProcess digest;
    // Arguments go as a list, not through a shell, so the space in the file's name needs no
    // quoting. The binary form matters: the next step verifies the 20 raw digest bytes, not their
    // hex text.
    digest.start(QStringLiteral("openssl"), {QStringLiteral("dgst"), QStringLiteral("-sha1"), QStringLiteral("-binary"), chosenFile});
    ASSERT_TRUE(digest.waitForFinished(60000));
    const QString digestFile = writeFile(QStringLiteral("digest.bin"), digest.readAllStandardOutput());
    // With -verify, dgst hashes its input again, so what is signed is the SHA-1 of the file's
    // SHA-1 digest. Passing the release file itself here would fail although the signature is
    // right.
    EXPECT_EQ(QProcess::execute(QStringLiteral("openssl"),
                                {QStringLiteral("dgst"), QStringLiteral("-sha1"), QStringLiteral("-verify"), publicKey,
                                 QStringLiteral("-signature"), signatureFile.fileName(), digestFile}),
              0);

    // A key file that signs nothing: the alert, and the signature stays.
    writeFile(QStringLiteral("bad.pem"), "no key");
    // This file exists, unlike none.pem above, so the command is available and the failure shows
    // only once signing is tried.
    settings->setPrivateDSAKeyFilePath(m_folder + QStringLiteral("/bad.pem"));
    sparkle->generateDSASignatureForFile();
    ASSERT_TRUE(waitForSigning(*sparkle));
    ASSERT_EQ(sheets.pending.size(), 1);
    EXPECT_EQ(sheets.pending.first().alert.messageText, QStringLiteral("Unable to generate DSA signature."));
    EXPECT_EQ(sheets.pending.first().alert.informativeText, QStringLiteral("Check your Sparkle Settings and try again."));
    sheets.answer(0);
    EXPECT_EQ(sparkle->sparkleEnclosure()->DSASignature(), signature);
}

TEST_F(VLItemEditPanesTests, ReleaseNotesAreUploadedToTheFeedsServerAndLinked)
{
    const QString site = VLTest::makeTemporaryFolder();
    QDir(site).mkpath(QStringLiteral("files"));
    const std::shared_ptr<VLFileServer> server = VLFileServer::fileServer();
    server->setName(QStringLiteral("Site"));
    server->setPath(site);
    server->setWebAddress(QUrl(QStringLiteral("https://media.example.com/")));
    m_library->addServer(server);
    // The target is the server's folder plus the feed's own path below it, which is why "files"
    // was created inside the site folder first.
    m_feed->feedAttributes()->setServer(server);
    m_feed->feedAttributes()->setServerPath(QStringLiteral("files"));
    VLSparkleItemEditController *sparkle = openAppcastEditor();
    ASSERT_NE(sparkle, nullptr);
    const QString notes = writeFile(QStringLiteral("Notes 2.html"), "<html><body>Fixed</body></html>");
    ASSERT_EQ(sparkle->fileDropFieldShouldAcceptFiles(sparkle->releaseNotesField(), {notes}), true);

    // Cancelled in the settings sheet: nothing changes.
    sparkle->uploadReleaseNotesFile(notes);
    ASSERT_NE(sparkle->uploadSettingsPanel(), nullptr);
    ASSERT_TRUE(sparkle->uploadSettingsPanel()->isVisible());
    // Nothing has been sent yet at this point: the settings sheet comes before the upload, and
    // only saveChanges() starts it.
    sparkle->uploadSettingsPanel()->cancel();
    EXPECT_TRUE(m_editor->item()->sparkleAttributes()->releaseNotesLink().isEmpty());

    ASSERT_TRUE(sparkle->fileDropFieldDidAcceptFiles(sparkle->releaseNotesField(), {notes}));
    ASSERT_TRUE(sparkle->uploadSettingsPanel()->isVisible());
    sparkle->uploadSettingsPanel()->saveChanges();
    // The upload runs while the event loop does, and qWaitFor() keeps that loop going. A hidden
    // progress panel marks the end; after 30 seconds the wait gives up and the test stops.
    ASSERT_TRUE(QTest::qWaitFor([sparkle] { return !sparkle->uploadProgressPanel()->isVisible(); }, 30000));
    const std::shared_ptr<VLFileUpload> upload = sparkle->uploadProgressPanel()->fileUpload();
    ASSERT_NE(upload, nullptr);
    EXPECT_EQ(m_editor->item()->sparkleAttributes()->releaseNotesLink(), upload->fileURLOnServer());
    EXPECT_EQ(upload->fileURLOnServer().host(), QStringLiteral("media.example.com"));
    // The name on the server may differ from the local one, so it is taken from the upload instead
    // of being assumed to be "Notes 2.html".
    QFile uploaded(site + QStringLiteral("/files/") + upload->serverFilename());
    ASSERT_TRUE(uploaded.open(QIODevice::ReadOnly));
    EXPECT_EQ(uploaded.readAll(), QByteArray("<html><body>Fixed</body></html>"));
    EXPECT_EQ(sparkle->releaseNotesField()->text(), upload->fileURLOnServer().toString());

    // A server without a web address gives no address: the link stays.
    server->setWebAddress(QUrl());
    // The feed's link is cleared together with the server's web address. With both gone the upload
    // has no address to report, though the file transfer itself still runs to its end.
    m_feed->setLink(QUrl());
    const QUrl link = m_editor->item()->sparkleAttributes()->releaseNotesLink();
    sparkle->uploadReleaseNotesFile(notes);
    sparkle->uploadSettingsPanel()->saveChanges();
    ASSERT_TRUE(QTest::qWaitFor([sparkle] { return !sparkle->uploadProgressPanel()->isVisible(); }, 30000));
    ASSERT_TRUE(sparkle->uploadProgressPanel()->fileUpload()->fileURLOnServer().isEmpty());
    EXPECT_EQ(m_editor->item()->sparkleAttributes()->releaseNotesLink(), link);
}

TEST_F(VLItemEditPanesTests, ReleaseNotesGoToAnFTPServer)
{
    VLVsftpdServer ftp(VLVsftpdServer::Security::Plain);
    QString problem;
    ASSERT_TRUE(ftp.start(&problem)) << problem.toStdString();
    const QString site = QStringLiteral("/incoming/notes");
    // The same folder seen from two sides: the server is given the path as its clients see it,
    // while the test creates and reads it below the root folder on disk.
    const QString onDisk = ftp.rootFolder() + site;
    ASSERT_TRUE(QDir().mkpath(onDisk));
    // vsftpd serves this process's files as the anonymous account.
    QFile::setPermissions(onDisk, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther |
                                      QFile::WriteOther | QFile::ExeOther);
    auto server = VLFTPServer::FTPServer();
    server->setSavePassword(false);
    server->setName(QStringLiteral("Studio"));
    server->setAddress(QStringLiteral("127.0.0.1"));
    // Read from the running server, so it has to come after start().
    server->setPort(ftp.port());
    server->setUserName(QStringLiteral("anonymous"));
    server->setPassword(QStringLiteral("publisher@example.com"));
    server->setUsePassiveMode(true);
    server->setPath(site);
    server->setWebAddress(QUrl(QStringLiteral("https://cdn.example.com/")));
    m_library->addServer(server);
    m_feed->feedAttributes()->setServer(server);
    VLSparkleItemEditController *sparkle = openAppcastEditor();
    ASSERT_NE(sparkle, nullptr);
    sparkle->uploadReleaseNotesFile(writeFile(QStringLiteral("notes.html"), "<html><body>FTP</body></html>"));
    ASSERT_TRUE(sparkle->uploadSettingsPanel()->isVisible());
    sparkle->uploadSettingsPanel()->saveChanges();
    ASSERT_TRUE(QTest::qWaitFor([sparkle] { return !sparkle->uploadProgressPanel()->isVisible(); }, 60000));
    const std::shared_ptr<VLFileUpload> upload = sparkle->uploadProgressPanel()->fileUpload();
    EXPECT_EQ(m_editor->item()->sparkleAttributes()->releaseNotesLink(), upload->fileURLOnServer());
    // The web address stands for the server's path, not for its root: the file lands in
    // /incoming/notes, yet the URL has no such part. The feed sets no path of its own here.
    EXPECT_EQ(upload->fileURLOnServer(), QUrl(QStringLiteral("https://cdn.example.com/notes.html")));
    QFile uploaded(onDisk + QStringLiteral("/notes.html"));
    ASSERT_TRUE(uploaded.open(QIODevice::ReadOnly));
    EXPECT_EQ(uploaded.readAll(), QByteArray("<html><body>FTP</body></html>"));
}

TEST_F(VLItemEditPanesTests, TheThumbnailMenuNeedsARecordAndAMissingGUIDIsMadeBeforeTheCommandGoesOn)
{
    m_feed->setUseMediaExtension(true);
    m_editor = openEditor(feedItem(QStringLiteral("one")));
    // Clears the GUID on the working copy only after the editor is open, since the copy is what
    // the pane's commands look at.
    m_editor->item()->setGuid(QString());
    auto *media = pane<VLMediaItemEditController>(VLItemEditorMenuRules::Pane::Media);
    ASSERT_NE(media, nullptr);
    // A reference into the current working copy. It holds as long as the test doesn't give the
    // editor another item.
    VLMediaItemAttributes &attributes = *m_editor->item()->mediaAttributes();

    // Emitting the signal runs the menu's update of check marks and enabled states without popping
    // it up, which would block or need a real screen.
    QMetaObject::invokeMethod(media->thumbnailMenu(), "aboutToShow");
    EXPECT_FALSE(media->uploadMenuItem()->isChecked());
    QAction *settings = media->thumbnailMenu()->actions().last();
    EXPECT_FALSE(settings->isEnabled());
    // The feed has an image record, but without an address there is nothing to insert. Setting the
    // URL below is enough to enable the command.
    EXPECT_FALSE(media->validateAction("insertFeedImageIntoThumbnail"));
    ASSERT_NE(m_feed->image(), nullptr);
    m_feed->image()->setUrl(QUrl(QStringLiteral("https://example.com/logo.png")));
    ASSERT_TRUE(media->validateAction("insertFeedImageIntoThumbnail"));
    media->insertFeedImageIntoThumbnail();
    // Inserting an address goes through although the item still has no GUID. Only the commands
    // dealing with an upload ask for one.
    EXPECT_EQ(attributes.thumbnailURL(), QUrl(QStringLiteral("https://example.com/logo.png")));
    EXPECT_EQ(media->thumbnailField()->text(), QStringLiteral("https://example.com/logo.png"));

    // "Upload File…" without a GUID: asked, the GUID made, then the image chooser.
    const QString picture = m_folder + QStringLiteral("/thumb.png");
    ASSERT_TRUE(QImage(8, 8, QImage::Format_RGB32).save(picture));
    chosenFile = picture;
    // No image folder is remembered yet, so the chooser falls back to the enclosure folder. After
    // the choice the picture's own folder is stored as the image folder, while the enclosure
    // setting isn't used for that.
    VLUserDefaults::standardUserDefaults().setObject(m_folder + QStringLiteral("/enclosures"),
                                                     QStringLiteral("VLLastEnclosureDirectory"));
    media->chooseThumbnailImageFile();
    ASSERT_EQ(sheets.pending.size(), 1);
    EXPECT_EQ(sheets.pending.first().alert.messageText, QStringLiteral("Item has no Unique ID"));
    EXPECT_EQ(sheets.pending.first().alert.buttonTitles, (QStringList{"Generate Unique ID", "Cancel"}));
    EXPECT_TRUE(openRequests.isEmpty());
    // Button 1 is Cancel. It drops the whole command: no GUID is made and the chooser doesn't
    // open.
    sheets.answer(1);
    EXPECT_TRUE(m_editor->item()->guid().isEmpty());
    EXPECT_TRUE(openRequests.isEmpty());
    media->chooseThumbnailImageFile();
    // Button 0 makes the GUID and then resumes the command that was held back. The chooser answers
    // at once, so the upload record exists as soon as this call returns.
    sheets.answer(0);
    EXPECT_FALSE(m_editor->item()->guid().isEmpty());
    ASSERT_EQ(openRequests.size(), 1);
    EXPECT_EQ(openRequests.first().message, QStringLiteral("Choose the image to upload:"));
    EXPECT_EQ(openRequests.first().startFolder, m_folder + QStringLiteral("/enclosures"));
    EXPECT_EQ(VLUserDefaults::standardUserDefaults().stringForKey(QStringLiteral("VLLastImageDirectory")), m_folder);
    ASSERT_NE(attributes.imageUpload(), nullptr);
    EXPECT_EQ(attributes.imageUpload()->localFilename(), picture);
    QMetaObject::invokeMethod(media->thumbnailMenu(), "aboutToShow");
    EXPECT_TRUE(media->uploadMenuItem()->isChecked());
    // The same action object as before the upload. Opening the menu updates its entries in place,
    // so the pointer taken earlier can still be used.
    EXPECT_TRUE(settings->isEnabled());

    // Removing the upload in the settings sheet keeps the address as a plain one.
    const QUrl address = attributes.thumbnailURL();
    media->editThumbnailUploadSettings();
    ASSERT_NE(media->uploadSettingsPanel(), nullptr);
    ASSERT_TRUE(media->uploadSettingsPanel()->isVisible());
    EXPECT_EQ(media->uploadSettingsPanel()->feedItem(), m_editor->item());
    media->uploadSettingsPanel()->remove();
    EXPECT_EQ(attributes.imageUpload(), nullptr);
    EXPECT_EQ(attributes.thumbnailURL(), address);

    // Several dropped files whose first is an image: the first is used.
    const QString notes = writeFile(QStringLiteral("notes.html"), "<html></html>");
    ASSERT_EQ(media->fileDropFieldShouldAcceptFiles(media->thumbnailField(), {picture, notes}), true);
    EXPECT_EQ(media->fileDropFieldShouldAcceptFiles(media->thumbnailField(), {notes, picture}), false);
    // A drop goes straight to the upload record without a chooser. The item has a GUID by now, so
    // no question comes up either.
    ASSERT_TRUE(media->fileDropFieldDidAcceptFiles(media->thumbnailField(), {picture, notes}));
    ASSERT_NE(attributes.imageUpload(), nullptr);
    EXPECT_EQ(attributes.imageUpload()->localFilename(), picture);
}

TEST_F(VLItemEditPanesTests, UploadSettingsWithoutAGUIDOpenTheSettingsSheetAfterTheGUIDIsMade)
{
    m_feed->setUseMediaExtension(true);
    const std::shared_ptr<VLFeedItem> item = feedItem(QStringLiteral("two"));
    m_editor = openEditor(item);
    auto *media = pane<VLMediaItemEditController>(VLItemEditorMenuRules::Pane::Media);
    ASSERT_NE(media, nullptr);
    const QString picture = m_folder + QStringLiteral("/thumb.png");
    ASSERT_TRUE(QImage(8, 8, QImage::Format_RGB32).save(picture));
    ASSERT_TRUE(media->fileDropFieldDidAcceptFiles(media->thumbnailField(), {picture}));
    // The upload is made while the item still has its GUID, which is then taken away. That leaves
    // the one state this test needs: a record to edit, but no GUID.
    m_editor->item()->setGuid(QString());
    media->editThumbnailUploadSettings();
    ASSERT_EQ(sheets.pending.size(), 1);
    sheets.answer(0);
    EXPECT_FALSE(m_editor->item()->guid().isEmpty());
    // The held back command must be the one that was asked for. A chooser opening here would mean
    // that making the GUID had resumed "Upload File…" instead.
    EXPECT_TRUE(openRequests.isEmpty());
    ASSERT_NE(media->uploadSettingsPanel(), nullptr);
    EXPECT_TRUE(media->uploadSettingsPanel()->isVisible());
    media->uploadSettingsPanel()->cancel();
    // Cancel leaves the existing upload alone; only remove() takes it away.
    EXPECT_NE(m_editor->item()->mediaAttributes()->imageUpload(), nullptr);
}

TEST_F(VLItemEditPanesTests, CreatorAndTagCompletions)
{
    m_feed->setUseDublinCoreExtension(true);
    auto weblog = VLWeblog::weblog();
    weblog->setWeblogSoftware(1);
    weblog->setTags({"WordPress", "Work", "Press"});
    // The weblog is set before the editor opens, so the WordPress pane is there from the start and
    // its tags come from this object.
    m_feed->feedAttributes()->setWeblog(weblog);
    m_editor = openEditor(feedItem(QStringLiteral("one")));
    auto *dublinCore = pane<VLDublinCoreItemEditController>(VLItemEditorMenuRules::Pane::DublinCore);
    auto *wordPress = pane<VLWordPressItemEditController>(VLItemEditorMenuRules::Pane::WordPress);
    ASSERT_NE(dublinCore, nullptr);
    ASSERT_NE(wordPress, nullptr);

    VLUserDefaults::standardUserDefaults().setObject(false, QStringLiteral("VLAutoCompleteFields"));
    EXPECT_FALSE(dublinCore->fieldShouldAutoComplete(dublinCore->creatorField()));
    VLUserDefaults::standardUserDefaults().setObject(true, QStringLiteral("VLAutoCompleteFields"));
    EXPECT_TRUE(dublinCore->fieldShouldAutoComplete(dublinCore->creatorField()));
    const std::optional<VLAddressBook::Card> me = VLAddressBook::sharedAddressBook().me();
    // The card depends on the machine, and there may be none. The check runs only when both names
    // are known, and types the first letter in lower case, so the match has to ignore case to find
    // the full name.
    if (me && !me->firstName.isEmpty() && !me->lastName.isEmpty()) {
        dublinCore->creatorField()->setText(me->firstName.left(1).toLower());
        EXPECT_TRUE(dublinCore->completionsForField(dublinCore->creatorField()).contains(me->firstName + u' ' + me->lastName));
    }

    VLTokenField *tags = wordPress->tagsField();
    EXPECT_EQ(wordPress->tokenFieldCompletionsForSubstring(tags, QStringLiteral("wor")), (QStringList{"wordPress", "work"}));
    // Typed as the user types: a tag the item has already, pasted with blanks, is not added twice.
    for (const char *typed : {" WordPress ", "WordPress", "  "}) {
        // The first pass is trimmed and added, the second repeats a tag the item now has, and the
        // third is empty after trimming. One tag is left, in the item as well as in the field.
        tags->editor()->setText(QLatin1String(typed));
        tags->tokenizeEditorText();
    }
    EXPECT_EQ(m_editor->item()->weblogAttributes()->tags(), QStringList{"WordPress"});
    EXPECT_EQ(tags->tokenTitles(), QStringList{"WordPress"});
    // A tag in use is no longer suggested, so adding "WordPress" leaves just "work".
    EXPECT_EQ(wordPress->tokenFieldCompletionsForSubstring(tags, QStringLiteral("wor")), QStringList{"work"});
    // The weblog's tags are read anew for each request, so emptying them takes effect without
    // reopening the editor.
    weblog->setTags({});
    EXPECT_TRUE(wordPress->tokenFieldCompletionsForSubstring(tags, QStringLiteral("wor")).isEmpty());
}

} // namespace

namespace {

// The editor of an appcast item with the appcast, Media RSS and Dublin Core rows, saved to
// build/screenshots/ for a look by eye. On a real X server: QT_QPA_PLATFORM=xcb xvfb-run -a
// build/tests/editors/editors_tests --gtest_filter='*Screenshot*'
TEST_F(VLItemEditPanesTests, ScreenshotOfAnAppcastItemWithItsExtensionRows)
{
    m_feed->setUseDublinCoreExtension(true);
    m_feed->setUseMediaExtension(true);
    VLSparkleItemEditController *sparkle = openAppcastEditor();
    ASSERT_NE(sparkle, nullptr);
    // These values go directly into the working copy and not through the fields, so
    // refreshFields() is called below to have the rows show them before the picture is taken.
    sparkle->sparkleEnclosure()->setVersion(QStringLiteral("210"));
    sparkle->sparkleEnclosure()->setShortVersionString(QStringLiteral("2.1"));
    sparkle->sparkleEnclosure()->setEdDSASignature(QStringLiteral("c2lnbmF0dXJl"));
    m_editor->item()->dublinCoreAttributes()->setCreator(QStringLiteral("Ann Author"));
    m_editor->item()->mediaAttributes()->setThumbnailURL(QUrl(QStringLiteral("https://example.com/thumb.png")));
    m_editor->refreshFields();
    m_editor->window()->resize(760, 1000);
    // The macro has to be a string literal supplied by the build, since QStringLiteral accepts
    // nothing else.
    const QString folder = QStringLiteral(VELMOR_SCREENSHOT_DIR);
    ASSERT_TRUE(QDir().mkpath(folder));
    // Gives the resized window a chance to lay out its rows. A grab before this could show the old
    // geometry.
    QCoreApplication::processEvents();
    // Only the writing of the file is checked. The picture isn't compared with anything, so a
    // layout mistake doesn't fail the test.
    EXPECT_TRUE(m_editor->window()->grab().save(folder + QStringLiteral("/appcast-item-editor.png")));
}

} // namespace
