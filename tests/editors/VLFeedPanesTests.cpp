/*
 * Drives the Sparkle, editor, Flattr and general settings panes through their own widgets and
 * checks what reaches the feed. Apart from a plain table check of the signature row rules, a test
 * selects a feed in a pane, acts on a popup, checkbox, text field, file dialog or path control,
 * and then compares the model with what the widget shows. The feeds and the undo manager come from
 * the shared fixture, so a pane and the assertions look at the same attributes objects.
 * Reselecting a feed is how the tests prove that a pane reloads its widgets from the model.
 */
#include "VLFeedInfoTestFixture.h"

#include "VLTestSupport.h"
#include "controls/VLPathControl.h"
#include "editors/VLEditorSettingsInfoViewController.h"
#include "editors/VLFlattrInfoViewController.h"
#include "editors/VLGeneralSettingsInfoViewController.h"
#include "editors/VLSparkleSettingsInfoViewController.h"
#include "feedxml/VLFlattrCategory.h"
#include "feedxml/VLFlattrFeedAttributes.h"
#include "feedxml/VLSparkleSettings.h"
#include "model/VLFeed.h"
#include "model/VLFeedAttributes.h"
#include "model/VLLibrary.h"
#include "model/VLTemplate.h"
#include "platform/VLNotificationCenter.h"
#include "platform/VLUndoManager.h"
#include "platform/VLUserDefaults.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QTest>

// The plain feed on the Sparkle pane, with a counter of the template notifications.
class VLSparkleSettingsPaneTest : public VLFeedInfoTestFixture
{
protected:
    // The base fixture runs first because the pane is given m_plain. The observer has no sender
    // filter, so a change to a shared template counts as much as one to the feed's own.
    void SetUp() override
    {
        VLFeedInfoTestFixture::SetUp();
        m_token = VLNotificationCenter::defaultCenter().addObserver(
            VLItemTemplateDidChangeNotification, nullptr,
            [this](const VLNotification &) { ++m_templateChanges; });
        m_pane = std::make_unique<VLSparkleSettingsInfoViewController>();
        m_pane->setSelectedFeed(m_plain);
    }

    // Takes things down in reverse order: the pane goes while the feed it shows still exists, and
    // the observer goes because its callback writes to a member of this object.
    void TearDown() override
    {
        m_pane.reset();
        VLNotificationCenter::defaultCenter().removeObserver(m_token);
        VLFeedInfoTestFixture::TearDown();
    }

    VLSparkleSettings &settings() const { return *m_plain->feedAttributes()->sparkleSettings(); }
    // A row missing from the template's settings reads as false, since an invalid QVariant
    // converts to false. The feed must have a template by now, as the pointer is used unchecked.
    bool rowShown(const QString &row) const
    {
        return m_plain->feedAttributes()->itemTemplate()->sparkleViewSettings().value(row).toBool();
    }

    std::unique_ptr<VLSparkleSettingsInfoViewController> m_pane;
    VLNotificationCenter::Token m_token;
    int m_templateChanges = 0;
};

TEST(VLSparkleSignatureRowsTest, RowsFollowVersionAndAutomaticSignatures)
{
    using Pane = VLSparkleSettingsInfoViewController;
    // Version 1 shows the DSA row whatever the flag says and keeps the EdDSA row hidden even with
    // its flag on. From version 2 each row simply follows its own flag, so {3, true, true} shows
    // both and {3, false, false} shows neither.
    const struct
    {
        qint64 version;
        bool dsa, edDSA;
        bool dsaRow, edDSARow;
    } cases[] = {
        {1, false, false, true, false}, {1, true, true, true, false},    {2, false, true, false, true},
        {2, true, false, true, false},  {3, false, false, false, false}, {3, false, true, false, true},
        {3, true, true, true, true},
    };
    for (const auto &test : cases) {
        EXPECT_EQ(Pane::showsDSASignatureRow(test.version, test.dsa), test.dsaRow) << test.version;
        EXPECT_EQ(Pane::showsEdDSASignatureRow(test.version, test.edDSA), test.edDSARow) << test.version;
    }
}

TEST_F(VLSparkleSettingsPaneTest, SharedTemplatesAreCopiedBeforeTheirRowsChange)
{
    const auto defaultTemplate = m_library->defaultTemplate();
    const auto standard = m_library->templateWithIdentifier(VLSparkleTemplate);
    ASSERT_TRUE(standard);
    // A copy already marked as a feed template stands for the one case where the pane may edit the
    // template in place.
    auto own = defaultTemplate->copy();
    own->setTemplateType(VLTemplate::FeedTemplateType);
    const struct
    {
        const char *kind;
        std::shared_ptr<VLTemplate> itemTemplate;
    } kinds[] = {{"none", nullptr}, {"Default", defaultTemplate}, {"standard", standard}, {"own", own}};
    // Runs the same two clicks on four starting points: no template, the two shared ones, and one
    // the feed owns.
    for (const auto &kind : kinds) {
        m_plain->feedAttributes()->setItemTemplate(kind.itemTemplate);
        // Snapshots of both shared templates are taken anew in each round and compared at its end,
        // so a leak is blamed on the kind that caused it.
        const QVariantMap sharedRowsBefore = defaultTemplate->sparkleViewSettings();
        const QVariantMap standardRowsBefore = standard->sparkleViewSettings();
        // Version 3 with both flags off needs neither row, so the clicks below are what decides
        // whether the EdDSA row shows.
        settings().setFrameworkVersion(3);
        settings().setAutomaticallyGenerateDSASignatures(false);
        settings().setAutomaticallyGenerateEdDSASignatures(false);
        // On, then off: whatever rows the template held, one of the two steps changes one.
        m_pane->generateEdDSASignatureCheckboxClicked(true);
        EXPECT_TRUE(rowShown(VLSparkleSettingsInfoViewController::EdDSASignatureRow)) << kind.kind;
        m_pane->generateEdDSASignatureCheckboxClicked(false);
        // Fetched only after the clicks, because the pane may have given the feed a different
        // template object by then. For "none" one has to have been created.
        const auto &now = m_plain->feedAttributes()->itemTemplate();
        ASSERT_TRUE(now) << kind.kind;
        EXPECT_EQ(now->templateType(), VLTemplate::FeedTemplateType) << kind.kind;
        // A feed template is changed where it is: the feed must still hold the very same object,
        // not another copy.
        if (kind.itemTemplate == own) {
            EXPECT_EQ(now, own);
        }
        EXPECT_FALSE(rowShown(VLSparkleSettingsInfoViewController::EdDSASignatureRow)) << kind.kind;
        EXPECT_FALSE(rowShown(VLSparkleSettingsInfoViewController::DSASignatureRow)) << kind.kind;
        EXPECT_EQ(defaultTemplate->sparkleViewSettings(), sharedRowsBefore) << kind.kind;
        EXPECT_EQ(standard->sparkleViewSettings(), standardRowsBefore) << kind.kind;
    }
}

TEST_F(VLSparkleSettingsPaneTest, VersionOneTurnsEdDSAOffAndShowsTheDSARow)
{
    // Starts from version 3 with only EdDSA on, a state version 1 does not allow, so the switch
    // has something to correct.
    settings().setFrameworkVersion(3);
    settings().setAutomaticallyGenerateDSASignatures(false);
    m_pane->generateEdDSASignatureCheckboxClicked(true);
    EXPECT_TRUE(m_pane->edDSACheckbox()->isChecked());

    QComboBox *popup = m_pane->frameworkVersionPopup();
    // setCurrentIndex() does not emit activated(), which Qt keeps for choices made by the user, so
    // the test emits it by hand. Index 0 is the entry for version 1.
    popup->setCurrentIndex(0);
    emit popup->activated(0);
    EXPECT_EQ(settings().frameworkVersion(), 1);
    EXPECT_FALSE(settings().automaticallyGenerateEdDSASignatures());
    EXPECT_FALSE(m_pane->edDSACheckbox()->isChecked());
    EXPECT_TRUE(rowShown(VLSparkleSettingsInfoViewController::DSASignatureRow));
    EXPECT_FALSE(rowShown(VLSparkleSettingsInfoViewController::EdDSASignatureRow));

    // Both rows already as the settings need: nothing is posted.
    m_templateChanges = 0;
    m_pane->updateFeedTemplateIfNecessary();
    // The DSA flag is already off, and version 1 shows the DSA row regardless, so this click
    // leaves both rows as they are.
    m_pane->generateDSASignatureCheckboxClicked(false);
    EXPECT_EQ(m_templateChanges, 0);
}

TEST_F(VLSparkleSettingsPaneTest, KeyFileChosenInTheDialogIsStoredUndoably)
{
    const QString folder = VLTest::makeTemporaryFolder();
    // The leading dot makes the file hidden on Unix systems, which is why the dialog's filter has
    // to include QDir::Hidden.
    const QString key = folder + u"/.dsa_priv.pem"_qs;
    QFile file(key);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    m_pane->choosePrivateDSASignatureFile();
    QFileDialog *panel = m_pane->openPanel();
    ASSERT_TRUE(panel);
    EXPECT_TRUE(panel->filter() & QDir::Hidden);
    EXPECT_EQ(panel->labelText(QFileDialog::Accept), u"Choose"_qs);
    panel->selectFile(key);
    // QFileDialog::accept() is protected, while the same virtual slot is public in QDialog. The
    // cast gets past the access check and the call still runs QFileDialog's version.
    static_cast<QDialog *>(panel)->accept();
    endEvent();
    EXPECT_EQ(settings().privateDSAKeyFilePath(), key);
    EXPECT_EQ(m_pane->keyFileField()->text(), key);
    undoManager().undo();
    EXPECT_TRUE(settings().privateDSAKeyFilePath().isEmpty());

    // The next dialog starts in the key's folder.
    settings().setPrivateDSAKeyFilePath(key);
    m_pane->choosePrivateDSASignatureFile();
    // Canonical paths are compared because the temporary folder may be reached through a symbolic
    // link, which would give one folder two spellings.
    EXPECT_EQ(QDir(m_pane->openPanel()->directory()).canonicalPath(), QDir(folder).canonicalPath());
    m_pane->openPanel()->reject();
    endEvent();
}

TEST_F(VLFeedInfoTestFixture, EditorPaneFollowsTheDefaultFormatOnlyForFeedsThatFollowIt)
{
    auto &defaults = VLUserDefaults::standardUserDefaults();
    // The plain feed follows the default, here 0, while the podcast has its own format 1. Keeping
    // the two values different shows which one the popup took.
    defaults.setObject(0, VLFeedAttributes::DefaultEditorTextFormatKey);
    m_plain->feedAttributes()->setEditorTextFormat(VLFeedAttributes::FollowsDefaultEditorTextFormat);
    m_podcast->feedAttributes()->setEditorTextFormat(1);
    VLEditorSettingsInfoViewController pane;
    pane.setSelectedFeed(m_plain);
    QComboBox *popup = pane.formatPopup();
    EXPECT_EQ(popup->itemText(2), u"Markdown"_qs);
    EXPECT_EQ(popup->currentIndex(), 0);

    defaults.setObject(2, VLFeedAttributes::DefaultEditorTextFormatKey);
    // Polls instead of checking at once, so the pane may pick up the changed default in a later
    // turn of the event loop.
    EXPECT_TRUE(VLTest::waitUntil([&] { return popup->currentIndex() == 2; }));
    pane.setSelectedFeed(m_podcast);
    EXPECT_EQ(popup->currentIndex(), 1);
    defaults.setObject(0, VLFeedAttributes::DefaultEditorTextFormatKey);
    endEvent();
    // The default went from 2 back to 0 while the podcast was shown, and the popup stayed at the
    // podcast's own 1.
    EXPECT_EQ(popup->currentIndex(), 1);

    // Choosing the default's format keeps the feed following the default.
    pane.setSelectedFeed(m_plain);
    // The default is 0 again, so choosing entry 0 must store the marker for following it, not a
    // fixed 0 that would stop tracking later changes.
    popup->setCurrentIndex(0);
    emit popup->activated(0);
    EXPECT_EQ(m_plain->feedAttributes()->editorTextFormat(),
              VLFeedAttributes::FollowsDefaultEditorTextFormat);
    // Clears the stored default so that it does not carry over into other tests.
    defaults.removeObjectForKey(VLFeedAttributes::DefaultEditorTextFormatKey);
}

TEST_F(VLFeedInfoTestFixture, FlattrPopupsListSortedEntriesAndSetTheFeedsChoice)
{
    VLFlattrInfoViewController pane;
    pane.setSelectedFeed(m_plain);
    QComboBox *popup = pane.categoriesPopup();
    const auto &all = VLFlattrCategory::allCategories();
    // One entry more than there are categories, for the fixed "No Category" at the top.
    ASSERT_EQ(popup->count(), all.size() + 1);
    EXPECT_EQ(popup->itemText(0), u"No Category"_qs);
    EXPECT_EQ(pane.languagesPopup()->itemText(0), u"No Language"_qs);
    EXPECT_EQ(popup->currentIndex(), 0);
    // Starts at 2 so that the first pair compared is entries 1 and 2; entry 0 is fixed and takes
    // no part in the sorting. Texts equal apart from case may stand in either order.
    for (int index = 2; index < popup->count(); ++index)
        EXPECT_LE(popup->itemText(index - 1).compare(popup->itemText(index), Qt::CaseInsensitive), 0);

    const int chosen = popup->count() - 1;
    popup->setCurrentIndex(chosen);
    emit popup->activated(chosen);
    const auto &category = m_plain->flattrAttributes()->category();
    ASSERT_TRUE(category);
    EXPECT_EQ(category->localizedText(), popup->itemText(chosen));
    EXPECT_EQ(undoManager().undoActionName(), u"Set Category"_qs);

    // Shown again for the feed; "No Category" clears it.
    pane.setSelectedFeed(m_podcast);
    EXPECT_EQ(popup->currentIndex(), 0);
    pane.setSelectedFeed(m_plain);
    EXPECT_EQ(popup->currentIndex(), chosen);
    // The popup still stands on the chosen category, so the clearing has to come from the index
    // the signal carries.
    emit popup->activated(0);
    EXPECT_FALSE(m_plain->flattrAttributes()->category());
}

TEST_F(VLFeedInfoTestFixture, TheGeneralPanesPathControlReportsTheDoubleClickedFolderOrFile)
{
    VLGeneralSettingsInfoViewController pane;
    pane.setSelectedFeed(m_plain);
    VLPathControl *control = pane.pathControl();
    const QString file = m_plain->absoluteFilename();
    ASSERT_FALSE(control->pathItems().isEmpty());
    // The items run from the root to the file itself, and the one before the last is the folder
    // that holds the file.
    EXPECT_EQ(control->pathItems().first().path, u"/"_qs);
    EXPECT_EQ(control->pathItems().last().path, file);
    EXPECT_EQ(control->pathItems().last().title, QFileInfo(file).fileName());
    EXPECT_EQ(control->pathItems().at(control->pathItems().size() - 2).path, QFileInfo(file).absolutePath());

    // Narrow, the folders give up their room and the file keeps its whole name.
    const int last = int(control->pathItems().size()) - 1;
    // Measured at the preferred size first, to have the full widths to compare with after the
    // control is halved.
    control->resize(control->sizeHint());
    const int fileWidth = control->itemRect(last).width();
    const int rootWidth = control->itemRect(1).width();
    control->resize(control->sizeHint().width() / 2, control->sizeHint().height());
    control->show();
    EXPECT_EQ(control->itemRect(last).width(), fileWidth);
    EXPECT_LE(control->itemRect(1).width(), rootWidth);
    // With the file's width unchanged, its left edge has to move towards the start, into room the
    // folders gave up.
    EXPECT_LT(control->itemRect(last).left(), control->sizeHint().width() - fileWidth);

    QStringList reported;
    QObject::connect(control, &VLPathControl::pathItemDoubleClicked,
                     [&](const QString &path) { reported.append(path); });
    QTest::mouseDClick(control, Qt::LeftButton, {}, control->itemRect(last - 1).center());
    // Three pixels past the folder's right edge lies outside its item, so this double click must
    // report nothing and the list keeps its single entry.
    QTest::mouseDClick(control, Qt::LeftButton, {},
                       QPoint(control->itemRect(last - 1).right() + 3, control->height() / 2));
    EXPECT_EQ(reported, QStringList{QFileInfo(file).absolutePath()});

    pane.setSelectedFeed(nullptr);
    EXPECT_TRUE(control->pathItems().isEmpty());
}

TEST_F(VLFeedInfoTestFixture, TheGeneralPanesControlsEditTheFeedsSettingsUndoably)
{
    VLGeneralSettingsInfoViewController pane;
    pane.setSelectedFeed(m_plain);
    VLFeedAttributes &attributes = *m_plain->feedAttributes();
    const struct
    {
        QString key;
        QString text;
        // The lambdas capture the attributes by reference and read them when called, so they give
        // the value after the edit.
        std::function<QString()> stored;
    } fields[] = {
        {QStringLiteral("name"), QStringLiteral("Tea & <Talk>"), [&] { return attributes.name(); }},
        {QStringLiteral("sourceURL"), QStringLiteral("https://example.com/feed.xml"),
         [&] { return attributes.sourceURL().toString(); }},
        {QStringLiteral("enclosuresRedirectURL"), QStringLiteral("https://dts.example.net/redirect.mp3/"),
         [&] { return attributes.enclosuresRedirectURL().toString(); }},
    };
    for (const auto &field : fields) {
        // setText() alone only fills the widget; commitEditing() is what carries the text to the
        // feed. The name holds & and angle brackets to show that it is stored as typed.
        pane.field(field.key)->setText(field.text);
        EXPECT_TRUE(pane.commitEditing());
        EXPECT_EQ(field.stored(), field.text) << field.key.toStdString();
        endEvent();
    }

    const struct
    {
        QString key;
        std::function<bool()> stored;
    } flags[] = {
        {QStringLiteral("autoUpdateItemPubDates"), [&] { return attributes.autoUpdateItemPubDates(); }},
        {QStringLiteral("limitNumberOfItems"), [&] { return attributes.limitNumberOfItems(); }},
        {QStringLiteral("enablePodTrac"), [&] { return attributes.enablePodTrac(); }},
        {QStringLiteral("redirectEnclosureURLs"), [&] { return attributes.redirectEnclosureURLs(); }},
        {QStringLiteral("allowHTTPSEnclosureURLs"), [&] { return attributes.allowHTTPSEnclosureURLs(); }},
        {QStringLiteral("includeSchemeInRedirectedURLs"),
         [&] { return attributes.includeSchemeInRedirectedURLs(); }},
    };
    for (const auto &flag : flags) {
        // Compared with the value before the click, so the loop does not depend on which flags are
        // on by default.
        const bool before = flag.stored();
        pane.flagBox(flag.key)->click();
        EXPECT_NE(flag.stored(), before) << flag.key.toStdString();
        endEvent();
    }

    // Undo takes the last change back, and the control with it.
    QCheckBox *last = pane.flagBox(QStringLiteral("includeSchemeInRedirectedURLs"));
    const bool shown = last->isChecked();
    // The last flag clicked is the only change this undo may revert. If the click turned it on,
    // shown is true and both the box and the attribute must read false afterwards.
    undoManager().undo();
    EXPECT_EQ(last->isChecked(), !shown);
    EXPECT_EQ(attributes.includeSchemeInRedirectedURLs(), !shown);
}
