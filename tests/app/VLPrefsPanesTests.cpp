/*
 * Checks what each preferences pane reads from and writes to its store: the user defaults, the
 * library's list of computers or the updater. Most tests put values in the store, show a pane,
 * work its controls or its reset, then read the store and the controls again. Scripted alerts
 * answer the reset questions, with 0 confirming and 1 cancelling. The later tests cover the
 * bookmarklets page, whose text and file name depend on the default browser; they do without the
 * preferences window, and the last one redirects the desktop's configuration folders for its own
 * use.
 */
#include "VLOpenedURLRecorder.h"
#include "VLPrefsTestFixture.h"
#include "VLScriptedAlerts.h"

#include "VLBuildSettings.h"
#include "VLTestSupport.h"
#include "app/VLBookmarkletsPage.h"
#include "app/VLMarkdownPrefsController.h"
#include "app/VLPublishPrefsController.h"
#include "model/VLFeedLanguage.h"
#include "model/VLFileManager.h"
#include "model/VLLibraryDevice.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

namespace {

// The returned object is the shared one that the panes use too, so a value set here is what a pane
// reads.
VLUserDefaults &panesDefaults()
{
    return VLUserDefaults::standardUserDefaults();
}

// The value a reset leaves under each key; an invalid one means the key is gone.
using ResetTable = QList<QPair<QString, QVariant>>;

} // namespace

class VLPrefsPanesTest : public VLPrefsTestFixture
{
};

TEST_F(VLPrefsPanesTest, EachResetWritesItsTableAndRemovesTheKeysMarkedRemoved)
{
    // Each row joins a show method to the keys its pane's reset must touch. An empty pair of
    // braces is an invalid QVariant, as for VLEditorDefaultLinkTarget, and means that the key must
    // be absent afterwards.
    const struct
    {
        void (VLPrefsController::*show)();
        ResetTable table;
    } panes[] = {
        {&VLPrefsController::showGeneralPrefs,
         {{"VLOpenAllWindowsInTabs", true},
          {"VLOpenAddedLinksInEditor", false},
          {"VLAskBeforeRemovingItems", true},
          {"VLAlsoRemoveFromWeblog", true}}},
        {&VLPrefsController::showEditorPrefs,
         {{"VLAutoCompleteFields", true},
          {"VLAutoCheckSpelling", true},
          {"VLEditorAskWhenSaving", true},
          {"VLEditorDefaultLinkTarget", {}},
          {"VLEditorDefaultLinkRelAttribute", {}}}},
        {&VLPrefsController::showPreviewPrefs, {{"VLPreviewSize", 1}}},
        {&VLPrefsController::showPodcastPrefs,
         {{"VLAutoUpdatePodcastTags", true},
          {"VLAutoResizePodcastArtwork", true},
          {"VLPodcastDefaultImageSizeMode", 0},
          {"VLPodcastArtworkDimension", 3000},
          {"VLMediaFilePreferPreciseDuration", false}}},
        {&VLPrefsController::showPublishPrefs,
         {{"VLShowPublishConfirmation", true},
          {"VLDefaultPublishFutureItemsAction", 0},
          {"VLScheduledPublishRetryCount", 3},
          {"VLScheduledPublishRetryMinutesInterval", 5},
          {"VLScheduledPublishAskBeforeQuitting", true},
          {"GeneratedFilenameStyle", 2},
          {"VLScheduledPublishRetryAfterError", true}}},
        {&VLPrefsController::showMarkdownPrefs,
         {{"VLMarkdownUseAutoLinkedURLs", true},
          {"VLMarkdownUseFencedCodeBlocks", true},
          {"VLMarkdownUseHardNewLines", true},
          {"VLMarkdownUseStrikethroughs", true},
          {"VLMarkdownUseTables", true},
          {"VLMarkdownUseUnderscoresInWords", true},
          {"VLAskBeforeConvertingToMarkdown", true},
          {"VLMarkdownPreferredBullet", "*"},
          {"VLMarkdownPreferredStrong", "**"},
          {"VLMarkdownPreferredEmphasis", "_"},
          {"VLMarkdownHardReturn", "***"}}},
        {&VLPrefsController::showAdvancedPrefs,
         {{"VLDefaultLanguageCode", {}},
          {"VLFormatXMLFiles", true},
          {"VLApplePodcastsUseLegacyDescription", false},
          {"ServerDebug", false}}},
    };
    VLScriptedAlerts alerts(0);
    // Boolean keys start from the opposite of their reset value: VLOpenAddedLinksInEditor is set
    // to true because the reset writes false. Keys due for removal start out with a value, so
    // their absence later is the work of the reset. The values are stored before the pane is
    // shown.
    for (const auto &pane : panes) {
        // Values no reset writes, so that every key is seen to change.
        for (const auto &[key, value] : pane.table)
            panesDefaults().setObject(value.isValid() && value.typeId() == QMetaType::Bool
                                          ? QVariant(!value.toBool())
                                          : QVariant("2"),
                                      key);
        (controller().*pane.show)();
        currentPane()->revert();
        for (const auto &[key, value] : pane.table) {
            // Names the pane and key in a failure message, since every row shares the same two
            // checks.
            SCOPED_TRACE(qPrintable(currentPane()->identifier() + ": " + key));
            if (!value.isValid()) {
                EXPECT_FALSE(panesDefaults().objectForKey(key).isValid());
            } else {
                // Compared as text so that the stored type does not matter: the number 3000 and
                // the string "3000" both pass.
                EXPECT_EQ(panesDefaults().objectForKey(key).toString(), value.toString());
            }
        }
    }
    // One question per row: a reset that skipped its question, or asked twice, would change the
    // total.
    EXPECT_EQ(alerts.alerts.size(), int(std::size(panes)));
}

TEST_F(VLPrefsPanesTest, AnAdvancedResetLetsTheDefaultLanguageFallBack)
{
    const QString fallback = VLFeedLanguage::defaultLanguage()->code();
    // The fallback language is not fixed by the test, so the other one is picked to differ from
    // it: "de" if the fallback is "fr", otherwise "fr".
    const QString other = fallback == QStringLiteral("fr") ? QStringLiteral("de") : QStringLiteral("fr");
    controller().showAdvancedPrefs();
    auto *popUp = child<QComboBox>(VLFeedLanguage::DefaultLanguageCodeKey);
    ASSERT_TRUE(popUp);
    // Finds the entry by its language code rather than its visible name; findData gives -1 when
    // there is none.
    const int index = popUp->findData(other);
    ASSERT_GE(index, 0);
    popUp->setCurrentIndex(index);
    // Setting the index from code does not emit activated, which Qt keeps for choices made by the
    // user, so the test emits it to act as one.
    emit popUp->activated(index);
    EXPECT_EQ(panesDefaults().stringForKey(VLFeedLanguage::DefaultLanguageCodeKey), other);
    EXPECT_EQ(VLFeedLanguage::defaultLanguage()->code(), other);

    VLScriptedAlerts alerts(0);
    currentPane()->revert();
    EXPECT_FALSE(panesDefaults().objectForKey(VLFeedLanguage::DefaultLanguageCodeKey).isValid());
    // With the key gone, the default language must again be the one found before anything was
    // chosen.
    EXPECT_EQ(VLFeedLanguage::defaultLanguage()->code(), fallback);
}

TEST_F(VLPrefsPanesTest, ControlsShowTheirKeysAndWriteEveryChange)
{
    // Stored before the pane is shown, so the unchecked box proves that the control starts from
    // the key.
    panesDefaults().setObject(false, "VLAskBeforeRemovingItems");
    controller().showGeneralPrefs();
    controller().showPrefsWindow();
    auto *ask = child<QCheckBox>("VLAskBeforeRemovingItems");
    ASSERT_TRUE(ask);
    EXPECT_FALSE(ask->isChecked());
    // The reset of this pane writes VLOpenAllWindowsInTabs, but the pane has no check box for it.
    EXPECT_EQ(child<QCheckBox>("VLOpenAllWindowsInTabs"), nullptr);
    ask->click();
    EXPECT_TRUE(panesDefaults().boolForKey("VLAskBeforeRemovingItems"));

    controller().showEditorPrefs();
    auto *target = child<QLineEdit>("VLEditorDefaultLinkTarget");
    target->setFocus();
    QTest::keyClicks(target, "_blank");
    // Read while the field still has focus: typing alone stores the text, with no need to leave
    // the field or press Return.
    EXPECT_EQ(panesDefaults().stringForKey("VLEditorDefaultLinkTarget"), QStringLiteral("_blank"));
    target->selectAll();
    QTest::keyClick(target, Qt::Key_Backspace);
    // Emptying the field removes the key instead of storing an empty string, which is also the
    // state a reset leaves.
    EXPECT_FALSE(panesDefaults().objectForKey("VLEditorDefaultLinkTarget").isValid());
}

TEST_F(VLPrefsPanesTest, APodcastsResetDuringAnEditDropsTheEdit)
{
    // A valid value that differs from the 3000 of a reset, so the field is seen to take both.
    panesDefaults().setObject(2000, "VLPodcastArtworkDimension");
    controller().showPrefsWindow();
    controller().showPodcastPrefs();
    auto *field = child<QSpinBox>("VLPodcastArtworkDimension");
    EXPECT_EQ(field->minimum(), 1400);
    EXPECT_EQ(field->maximum(), 3000);
    EXPECT_EQ(field->value(), 2000);
    field->setFocus();
    field->selectAll();
    // "15" could grow into 1500 but is itself below the minimum of 1400, so the edit stays
    // unfinished and the pane refuses to be left.
    QTest::keyClicks(field, "15");
    ASSERT_FALSE(currentPane()->endShowPrefs());

    VLScriptedAlerts alerts(0);
    // The reset has to end the edit as well as write the key. Had "15" stayed in the field, the
    // final endShowPrefs would be refused as before.
    currentPane()->revert();
    EXPECT_FALSE(field->hasFocus());
    EXPECT_EQ(field->value(), 3000);
    EXPECT_TRUE(field->hasAcceptableInput());
    EXPECT_EQ(panesDefaults().integerForKey("VLPodcastArtworkDimension"), 3000);
    EXPECT_TRUE(currentPane()->endShowPrefs());
}

TEST_F(VLPrefsPanesTest, LeavingTheMarkdownPaneRepairsAnUnusableRuleMarker)
{
    EXPECT_TRUE(VLMarkdownPrefsController::isUsableHardReturn("--"));
    // Each case gives the stored marker and what is left after leaving the pane. "--" and the
    // spaced "* * *" are kept, while the mixed "-*", the single "_" and a missing key all become
    // "***".
    const struct
    {
        QVariant stored;
        const char *left;
    } cases[] = {
        {"--", "--"},        {"-*", "***"}, {"* * *", "* * *"},
        {QVariant(), "***"}, {"_", "***"},  {"- - -", "- - -"},
    };
    controller().showMarkdownPrefs();
    for (const auto &c : cases) {
        SCOPED_TRACE(qPrintable(c.stored.toString()));
        if (c.stored.isValid())
            panesDefaults().setObject(c.stored, "VLMarkdownHardReturn");
        else
            panesDefaults().removeObjectForKey("VLMarkdownHardReturn");
        // Asks the pane to end without switching to another, so one pane serves all the cases.
        // Unlike the artwork field, a bad marker is repaired and does not keep the user in the
        // pane.
        EXPECT_TRUE(currentPane()->endShowPrefs());
        EXPECT_EQ(panesDefaults().stringForKey("VLMarkdownHardReturn"), QLatin1String(c.left));
        // The field is compared only where the repair changed the value. For "--" nothing is
        // rewritten, so the case ends with the check of the key.
        if (c.stored != QVariant(QLatin1String(c.left))) {
            EXPECT_EQ(child<QLineEdit>("VLMarkdownHardReturn")->text(), QLatin1String(c.left));
        }
    }
}

TEST_F(VLPrefsPanesTest, TheComputersResetLeavesThisComputerRunningTheScheduledFeeds)
{
    auto current = m_library->deviceWithIdentifier(VLLibraryDevice::currentDeviceIdentifier());
    // The library may already know this computer. Adding it only when absent keeps the total at
    // two once Studio has joined.
    if (!current) {
        current = VLLibraryDevice::currentDevice();
        m_library->addDevice(current);
    }
    auto studio = VLLibraryObject::create<VLLibraryDevice>();
    studio->setDeviceIdentifier(QStringLiteral("11111111-2222-3333-4444-555555555555"));
    studio->setDeviceName(QStringLiteral("Studio"));
    m_library->addDevice(studio);
    // Starting with Studio in charge means that both the pop-up choice and the reset have
    // something to change.
    m_library->setDeviceForScheduledFeeds(studio);

    controller().showPublishPrefs();
    controller().showPrefsWindow();
    // The cast is unchecked, so it relies on the Publishing pane still being current after the
    // window is shown.
    auto *pane = static_cast<VLPublishPrefsController *>(currentPane());
    ASSERT_EQ(pane->devicesList()->count(), 2);
    EXPECT_EQ(pane->devicePopUp()->currentText(), QStringLiteral("Studio"));
    const int currentIndex = pane->devicePopUp()->findData(current->deviceIdentifier());
    pane->devicePopUp()->setCurrentIndex(currentIndex);
    // Stands in for the user's choice, as setCurrentIndex alone does not send this signal.
    emit pane->devicePopUp()->activated(currentIndex);
    EXPECT_EQ(m_library->deviceForScheduledFeeds()->deviceIdentifier(), current->deviceIdentifier());
    // Hands the feeds back to Studio; otherwise the reset would find this computer in charge
    // already and prove nothing.
    m_library->setDeviceForScheduledFeeds(studio);

    // The first reset is cancelled and must leave both computers in the library.
    VLScriptedAlerts alerts(1);
    pane->resetDeviceList();
    EXPECT_EQ(m_library->devices().size(), 2);
    alerts.answer = 0;
    pane->resetDeviceList();
    // The recorder keeps both questions, so index 1 is the one that was confirmed.
    ASSERT_EQ(alerts.alerts.size(), 2);
    EXPECT_EQ(alerts.alerts[1].messageText,
              QStringLiteral("Are you sure you want to reset the list of computers?"));
    EXPECT_EQ(
        alerts.alerts[1].informativeText,
        QStringLiteral("The list of computers will be removed and the current computer set as the default."));
    ASSERT_EQ(m_library->devices().size(), 1);
    EXPECT_TRUE(m_library->devices().first()->isCurrentDevice());
    EXPECT_TRUE(m_library->deviceForScheduledFeeds()->isCurrentDevice());
    // The list and the pop-up must follow the reset at once, without the pane being shown again.
    EXPECT_EQ(pane->devicesList()->count(), 1);
    EXPECT_EQ(pane->devicePopUp()->currentData().toString(), current->deviceIdentifier());
}

TEST_F(VLPrefsPanesTest, TheSoftwareUpdatePaneEditsTheUpdaterAndChecksOnDemand)
{
    // The pop-up maps 86400, 604800 and 2592000 to the indices 0, 1 and 2. Starting at index 1
    // with automatic checks off leaves the reset both settings to change.
    m_updater->setUpdateCheckInterval(604800);
    m_updater->setAutomaticallyChecksForUpdates(false);
    controller().showPrefsWindow();
    controller().showSoftwareUpdatePrefs();
    auto *interval = child<QComboBox>("updateCheckInterval");
    auto *automatic = child<QCheckBox>("automaticallyChecksForUpdates");
    EXPECT_EQ(interval->currentIndex(), 1);
    EXPECT_FALSE(automatic->isChecked());
    interval->setCurrentIndex(2);
    emit interval->activated(2);
    EXPECT_EQ(m_updater->updateCheckInterval(), 2592000);

    VLScriptedAlerts alerts(0);
    // The reset must reach the updater and also the controls already on screen.
    currentPane()->revert();
    EXPECT_TRUE(m_updater->automaticallyChecksForUpdates());
    EXPECT_EQ(m_updater->updateCheckInterval(), 86400);
    EXPECT_EQ(interval->currentIndex(), 0);
    EXPECT_TRUE(automatic->isChecked());

    const QString appcastPath = QDir(VLTest::makeTemporaryFolder()).filePath("appcast.xml");
    QFile appcast(appcastPath);
    ASSERT_TRUE(appcast.open(QIODevice::WriteOnly));
    // One above the build number of this build, so the feed offers a newer version: a build 41
    // would be offered 42. The single arg call fills every %1 in the text.
    const QString newer = QString::number(QStringLiteral(VELMOR_BUILD_NUMBER).toInt() + 1);
    appcast.write(
        QStringLiteral("<?xml version=\"1.0\"?><rss version=\"2.0\" "
                       "xmlns:sparkle=\"http://www.andymatuschak.org/xml-namespaces/sparkle\"><channel>"
                       "<title>Velmor</title><item><title>Velmor %1</title><enclosure "
                       "url=\"https://example.org/velmor-%1.tar.gz\" length=\"1\" "
                       "type=\"application/octet-stream\" sparkle:version=\"%1\"/></item></channel></rss>")
            .arg(newer)
            .toUtf8());
    // Closing writes out what is still buffered, so the updater finds the whole feed.
    appcast.close();
    panesDefaults().setObject(appcastPath, VLSoftwareUpdater::UpdateURLKey);
    // The reset question is still in the list. Without clearing it, the wait below would end at
    // once on that old entry.
    alerts.alerts.clear();
    child<QPushButton>("checkNow")->click();
    ASSERT_TRUE(VLTest::waitUntil([&] { return !alerts.alerts.isEmpty(); }));
    EXPECT_EQ(alerts.alerts[0].messageText, QStringLiteral("A new version of Velmor is available."));
    // Takes the temporary feed out of the shared defaults again.
    panesDefaults().removeObjectForKey(VLSoftwareUpdater::UpdateURLKey);
}

TEST(VLBookmarkletsPageTests, EachBrowserGetsItsInstallMessage)
{
    const char *const bookmarksBar =
        "To install, drag this bookmarklets to your web browser's Bookmarks Bar.";
    const char *const personalBar = "To install, drag this bookmarklets to your web browser's Personal Bar.";
    const char *const toolbar = "To install, drag this bookmarklet to your web browser's Bookmarks Toolbar:";
    // An empty name and one not known get the Bookmarks Toolbar text. "chromium-browser-x" shows
    // that beginning with a known name is not enough to match it.
    const struct
    {
        const char *browser;
        const char *message;
    } cases[] = {
        {"chromium", bookmarksBar},
        {"google-chrome", bookmarksBar},
        {"opera", personalBar},
        {"firefox-esr", toolbar},
        {"", toolbar},
        {"chromium-browser-x", toolbar},
    };
    for (const auto &c : cases)
        EXPECT_EQ(VLBookmarkletsPage::messageForBrowser(c.browser), QLatin1String(c.message)) << c.browser;

    // Every occurrence of the placeholder is replaced, and case matters: the capital form is left
    // as it stands.
    EXPECT_EQ(VLBookmarkletsPage::pageText("<p>%message-text%</p>%message-text%%MESSAGE-TEXT%", "Drag"),
              QStringLiteral("<p>Drag</p>Drag%MESSAGE-TEXT%"));
}

TEST(VLBookmarkletsPageTests, ABrowserNameStaysInsideThePrivateFolder)
{
    // A slash would lead into another folder, and a leading dot would make a hidden file or a step
    // upwards, so neither may survive in the file name.
    for (const char *browser : {"../x", "a/b", "..", "/etc/passwd"}) {
        const QString name = VLBookmarkletsPage::pageFileName(browser);
        EXPECT_FALSE(name.contains('/')) << browser;
        EXPECT_FALSE(name.startsWith('.')) << browser;
        EXPECT_TRUE(name.endsWith(".html")) << browser;
    }
    // An empty name still needs a file, so it gets a fixed one; an ordinary name only gains the
    // suffix.
    EXPECT_EQ(VLBookmarkletsPage::pageFileName(""), QStringLiteral("default.html"));
    EXPECT_EQ(VLBookmarkletsPage::pageFileName("firefox-esr"), QStringLiteral("firefox-esr.html"));
}

// xdg-settings answers from the mimeapps.list of the configuration folder and the desktop files it finds.
class VLBookmarkletsDesktopTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_folder = VLTest::makeTemporaryFolder();
        // Read before the variables are changed below, so that TearDown can bring back the real
        // environment.
        m_saved = {{"XDG_CONFIG_HOME", qgetenv("XDG_CONFIG_HOME")},
                   {"XDG_DATA_HOME", qgetenv("XDG_DATA_HOME")},
                   {"XDG_CURRENT_DESKTOP", qgetenv("XDG_CURRENT_DESKTOP")}};
        qputenv("XDG_CONFIG_HOME", (m_folder + "/config").toLocal8Bit());
        qputenv("XDG_DATA_HOME", (m_folder + "/data").toLocal8Bit());
        // With a desktop named, xdg-settings may consult that desktop's own settings instead of
        // the folder prepared here.
        qunsetenv("XDG_CURRENT_DESKTOP");
        QDir().mkpath(m_folder + "/config");
        QDir().mkpath(m_folder + "/data/applications");
    }
    void TearDown() override
    {
        // A null value means the variable was not set at all, which differs from set but empty, so
        // it is unset again rather than written.
        for (const auto &[name, value] : m_saved)
            value.isNull() ? qunsetenv(name) : qputenv(name, value);
    }
    // Writes two files that belong together: the association of the http scheme with a desktop
    // file, and that desktop file itself. The Exec command does nothing, so launching it would
    // open no browser.
    void setDefaultBrowser(const QString &desktopFile)
    {
        write(m_folder + "/config/mimeapps.list",
              "[Default Applications]\nx-scheme-handler/http=" + desktopFile.toUtf8() + "\n");
        write(m_folder + "/data/applications/" + desktopFile,
              "[Desktop Entry]\nType=Application\nName=Browser\nExec=true %u\n"
              "MimeType=x-scheme-handler/http;\n");
    }
    static void write(const QString &path, const QByteArray &data)
    {
        // The file closes when the function returns, so its content is on disk before another
        // process reads it.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(data);
    }

    QString m_folder;
    // Pairs each variable name, a string literal that needs no copy, with the value it had before
    // the test.
    QList<QPair<const char *, QByteArray>> m_saved;
};

TEST_F(VLBookmarkletsDesktopTest, ThePageForTheDefaultBrowserIsWrittenPrivatelyAndOpened)
{
    // Nothing has been associated with http yet, so the identifier is expected to be empty.
    EXPECT_EQ(VLBookmarkletsPage::defaultBrowserIdentifier(), QString());
    setDefaultBrowser("Chromium.desktop");
    // The identifier is the desktop file name without its suffix and in lower case:
    // "Chromium.desktop" gives "chromium".
    EXPECT_EQ(VLBookmarkletsPage::defaultBrowserIdentifier(), QStringLiteral("chromium"));

    VLOpenedURLRecorder opened;
    ASSERT_TRUE(VLBookmarkletsPage::show());
    const QString folder = VLFileManager::temporaryDirectoryForApplication();
    ASSERT_EQ(opened.openedURLs.size(), 1);
    EXPECT_EQ(opened.openedURLs[0], QUrl::fromLocalFile(QDir(folder).filePath("chromium.html")));
    QFile page(QDir(folder).filePath("chromium.html"));
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(page.readAll());
    // The placeholder must be gone and the Chromium wording in its place.
    EXPECT_FALSE(text.contains("%message-text%"));
    EXPECT_TRUE(text.contains("Bookmarks Bar"));
    EXPECT_TRUE(text.contains("x-velmor:"));
    EXPECT_TRUE(QFile::exists(QDir(folder).filePath("Velmor.png")));
    // Masks out three permission bits and expects none of them: the group may not read the folder,
    // and others may neither read nor write it.
    EXPECT_EQ(QFileInfo(folder).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther), 0);
}
