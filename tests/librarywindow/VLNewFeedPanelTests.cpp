/*
 * Exercises the new feed sheet from choosing a template to the written file, with its checks, file
 * naming, custom location, artwork, completions and import items. Most tests open a sheet through
 * showPanel(), fill its fields by object name and call next(), then look at the recorded end
 * codes, the alerts, the folder and the file on disk. The last two tests go through the window's
 * own newFeed(), where the window owns the sheet. Process-wide hooks such as the termination
 * handler, the file dialog presenter and the user defaults are replaced for a test and have to be
 * put back.
 */
#include "VLLibraryWindowTestFixture.h"

#include "controls/VLAutoCompleteField.h"
#include "controls/VLDisclosureItemView.h"
#include "controls/VLDisclosureView.h"
#include "controls/VLErrorButton.h"
#include "controls/VLFileDialogSheet.h"
#include "controls/VLNewFeedPanelErrorController.h"
#include "controls/VLUploadImageView.h"
#include "editors/VLChooseTemplateController.h"
#include "editors/VLTemplateCollectionView.h"
#include "feedxml/VLFeedXMLReader.h"
#include "feedxml/VLSparkleSettings.h"
#include "feedxml/VLiTunesCategory.h"
#include "feedxml/VLiTunesChannelAttributes.h"
#include "feedxml/VLiTunesOwner.h"
#include "librarywindow/VLNewFeedPanel.h"
#include "librarywindow/VLNewFeedSteps.h"
#include "model/VLTemplate.h"
#include "platform/VLAddressBook.h"
#include "platform/VLApplication.h"
#include "publishing/VLiTunesImageUpload.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

class VLNewFeedPanelTests : public VLLibraryWindowTestFixture
{
protected:
    void SetUp() override
    {
        VLLibraryWindowTestFixture::SetUp();
        // Quitting is counted instead of carried out, so a test can press Quit without ending the
        // test process.
        m_previousTermination = VLApplication::setTerminationHandler([this] { ++m_terminations; });
    }

    void TearDown() override
    {
        VLApplication::setTerminationHandler(std::move(m_previousTermination));
        // The panel is a sheet on the library window, so it goes before the base TearDown destroys
        // that window.
        m_panel.reset();
        VLLibraryWindowTestFixture::TearDown();
    }

    // A sheet on the library window for the folder, its end codes recorded.
    VLNewFeedPanel &showPanel(bool firstRun = false, const VLAddressBook *book = nullptr)
    {
        // Replaces the panel of an earlier call, so references and widget pointers taken from that
        // one are dead from here on. m_codes is not emptied, which is why tests that open several
        // sheets clear it themselves.
        m_panel = std::make_unique<VLNewFeedPanel>();
        // Set before the sheet opens. Without a book of its own a test gets the empty one, so the
        // result does not depend on the account of the person running it.
        m_panel->setAddressBook(book ? book : &m_noCard);
        m_panel->showNewFeedSheetForWindow(&window(), firstRun, m_folder, [this](int code) { m_codes.append(code); });
        return *m_panel;
    }

    // A missing widget is recorded as a failure and returned as null. ASSERT_TRUE cannot be used
    // here, because it returns without a value.
    template <typename Widget> static Widget *field(QWidget &panel, const char *name)
    {
        auto *found = panel.findChild<Widget *>(QString::fromLatin1(name));
        EXPECT_TRUE(found) << name;
        return found;
    }

    // Chooses the template as a double click in the grid would.
    static void chooseTemplate(VLNewFeedPanel &panel, const std::shared_ptr<VLTemplate> &itemTemplate)
    {
        VLChooseTemplateController &chooser = *panel.chooseTemplateController();
        // Selecting alone does not move the sheet on; the delegate call after it reports the
        // choice, as the grid does on a double click.
        chooser.setSelectedTemplate(itemTemplate);
        chooser.templateCollectionViewDidChooseTemplate(*chooser.collectionView());
    }

    // Replaces the widget's text. A line edit gets real key events after its old text is selected,
    // so "Second" typed over "First" gives "Second" and the field sees user edits. An empty text
    // sends no keys and leaves a line edit as it was. Plain text edits are set in one go, and
    // other widgets are ignored.
    static void type(QWidget *widget, const QString &text)
    {
        if (auto *line = qobject_cast<QLineEdit *>(widget)) {
            line->selectAll();
            QTest::keyClicks(line, text);
        } else if (auto *plain = qobject_cast<QPlainTextEdit *>(widget)) {
            plain->setPlainText(text);
        }
    }

    // Fills what the standard step needs and leaves the file name alone, so the panel can derive
    // it from the title.
    void enterStandardChannel(VLNewFeedPanel &panel, const QString &title)
    {
        type(field<QLineEdit>(panel, "standardTitleField"), title);
        type(field<QLineEdit>(panel, "standardLinkField"), QStringLiteral("https://example.com/"));
        type(field<QPlainTextEdit>(panel, "standardDescriptionField"), QStringLiteral("News of A and B"));
    }

    // A podcast channel that passes every check but the owner's.
    void enterPodcastChannel(VLNewFeedPanel &panel)
    {
        type(field<QLineEdit>(panel, "iTunesTitleField"), QStringLiteral("Cast"));
        type(field<QLineEdit>(panel, "iTunesLinkField"), QStringLiteral("https://example.com/cast"));
        type(field<QPlainTextEdit>(panel, "iTunesDescriptionField"), QStringLiteral("Episodes"));
        panel.chooseCategory(VLiTunesCategory::categories().first()->text());
        // The artwork is given as an address with a png extension, because the panel raises an
        // alert for extensions other than jpg and png.
        panel.uploadImageViewDidChooseURL(QUrl(QStringLiteral("https://example.com/cast.png")));
    }

    // The two flags decide the step the sheet goes to: iTunes alone leads to the podcast step,
    // both together to the appcast step.
    static std::shared_ptr<VLTemplate> templateWith(bool iTunes, bool sparkle)
    {
        std::shared_ptr<VLTemplate> itemTemplate = VLTemplate::globalCustomTemplate();
        itemTemplate->setName(QStringLiteral("Test"));
        itemTemplate->setUseiTunesExtension(iTunes);
        itemTemplate->setUseSparkleExtension(sparkle);
        return itemTemplate;
    }

    // Parses the file into a new feed, so the checks see what reached the disk and not what the
    // panel holds in memory. A file that cannot be opened or parsed is recorded as a failure, and
    // the feed still comes back.
    std::shared_ptr<VLFeed> readBack(const QString &path)
    {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        auto feed = VLLibraryObject::create<VLFeed>();
        VLError error;
        EXPECT_TRUE(VLFeedXMLReader::readFromData(*feed, file.readAll(), &error)) << error.toString().toStdString();
        return feed;
    }

    // The titles of the alerts in the order they were raised. The list grows over the whole test,
    // so a later check compares the last entry or the count.
    QStringList alertMessages() const
    {
        QStringList messages;
        for (const VLAlert &alert : m_alerts)
            messages.append(alert.messageText);
        return messages;
    }

    std::unique_ptr<VLNewFeedPanel> m_panel;
    // End codes in the order the sheets reported them; empty means that no sheet has ended, as
    // after a refused next().
    QList<int> m_codes;
    int m_terminations = 0;
    VLAddressBook m_noCard{[] { return QList<VLAddressBook::Card>{}; }};

private:
    VLApplication::TerminationHandler m_previousTermination;
};

TEST_F(VLNewFeedPanelTests, TheUsersCardFillsAuthorAndOwnerOnlyWithBothNames)
{
    struct Row
    {
        const char *name;
        QList<VLAddressBook::Card> cards;
        const char *author;
        const char *email;
    };
    // The account's name counts up to the comma, so "Ada Lovelace,Room 1" gives the two names. A
    // single word such as "ada" is not enough, and then the e-mail address is left out as well.
    const QList<Row> rows = {
        {"two words and an e-mail",
         {VLAddressBook::cardWithAccountDetails(QStringLiteral("Ada Lovelace,Room 1"), QStringLiteral("ada@example.com"))},
         "Ada Lovelace", "ada@example.com"},
        {"two words", {VLAddressBook::cardWithAccountDetails(QStringLiteral("Ada Lovelace"), QString())}, "Ada Lovelace", ""},
        {"one word", {VLAddressBook::cardWithAccountDetails(QStringLiteral("ada"), QStringLiteral("ada@example.com"))}, "", ""},
        {"no card", {}, "", ""},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const VLAddressBook book([&row] { return row.cards; });
        // A new panel for each row, so the starting values below are checked on an untouched form.
        VLNewFeedPanel &panel = showPanel(false, &book);
        EXPECT_EQ(panel.iTunesAttributes()->author(), QString::fromLatin1(row.author));
        EXPECT_EQ(panel.iTunesAttributes()->owner()->name(), QString::fromLatin1(row.author));
        EXPECT_EQ(panel.iTunesAttributes()->owner()->email(), QString::fromLatin1(row.email));
        EXPECT_EQ(panel.sparkleSettings()->frameworkVersion(), 3);
        EXPECT_TRUE(panel.sparkleSettings()->automaticallyGenerateEdDSASignatures());
        EXPECT_EQ(panel.selectedTemplate(), m_library->defaultTemplate());
        EXPECT_EQ(panel.currentStep(), 0);
        EXPECT_TRUE(panel.title().isEmpty());
        EXPECT_TRUE(panel.filename().isEmpty());
        EXPECT_EQ(panel.windowModality(), Qt::WindowModal);
    }
}

TEST_F(VLNewFeedPanelTests, AnOwnerFromACardWithoutEmailIsRefusedUntilTheEmailIsGiven)
{
    // Both names but no address: the form opens with an owner name and an empty owner e-mail, the
    // very pair the check refuses.
    const VLAddressBook book([] { return QList<VLAddressBook::Card>{{"Ada", "Lovelace", {}}}; });
    VLNewFeedPanel &panel = showPanel(false, &book);
    chooseTemplate(panel, templateWith(true, false));
    ASSERT_EQ(panel.currentStep(), VLNewFeedSteps::PodcastStep);
    enterPodcastChannel(panel);
    panel.next();
    ASSERT_EQ(alertMessages(), QStringList{QStringLiteral("No Owner Email entered.")});
    EXPECT_EQ(m_alerts.last().informativeText,
              QStringLiteral("When an Owner Name is entered you must also enter the owner's email address."));
    // Errors are kept under the field's key, and the button that shows one is found under the same
    // key with "Button" added.
    EXPECT_TRUE(panel.errors().contains(QStringLiteral("iTunesOwnerEmail")));
    VLErrorButton *button = panel.errorController()->button(QStringLiteral("iTunesOwnerEmailButton"));
    ASSERT_TRUE(button);
    EXPECT_EQ(button->error().localizedDescription(), QStringLiteral("No Owner Email entered."));
    // Another field's button stays clear, so the error is shown just where it belongs.
    EXPECT_TRUE(panel.errorController()->button(QStringLiteral("iTunesTitleButton"))->error().isNull());
    EXPECT_TRUE(m_codes.isEmpty());
    EXPECT_EQ(panel.title(), QStringLiteral("Cast")) << "a failed check keeps the entries";

    type(field<QLineEdit>(panel, "ownerEmailField"), QStringLiteral("ada@example.com"));
    panel.next();
    // Still the one alert from the first attempt: the second next() passed without a new one.
    EXPECT_EQ(m_alerts.size(), 1);
    EXPECT_EQ(m_codes, QList<int>{VLNewFeedPanel::Created});
    // The sheet has ended, but m_panel still owns it, so the button can be read. Passing the check
    // has cleared its error.
    EXPECT_TRUE(button->error().isNull());
}

TEST_F(VLNewFeedPanelTests, CreateWritesTheFileAndAddsTheFeedUnderAUniqueAutomaticName)
{
    const QString directory = m_folder->absoluteFilename();
    // The same title is used twice. In the second round "A-B News.xml" is taken by the first feed,
    // so the automatic name gets a number before the extension.
    for (const QString &expected : {QStringLiteral("A-B News.xml"), QStringLiteral("A-B News 1.xml")}) {
        SCOPED_TRACE(expected.toStdString());
        VLNewFeedPanel &panel = showPanel();
        // Return in the grid accepts the template that is already selected, the library's default
        // one.
        QTest::keyClick(panel.chooseTemplateController()->collectionView(), Qt::Key_Return);
        ASSERT_EQ(panel.currentStep(), VLNewFeedSteps::StandardFeedStep);
        EXPECT_EQ(panel.nextButton()->text(), QStringLiteral("Create"));
        enterStandardChannel(panel, QStringLiteral("A/B News"));
        // The slash cannot stay in a file name and becomes a dash. The title itself keeps it, as
        // the file read back below shows.
        EXPECT_EQ(panel.filename(), expected);
        EXPECT_EQ(field<QLineEdit>(panel, "filenameField")->text(), expected);
        panel.nextButton()->click();
        ASSERT_EQ(m_codes.size(), 1) << alertMessages().join(u';').toStdString();
        // Emptied so that the size check means one code per round.
        m_codes.clear();
        EXPECT_FALSE(panel.isVisible());
        ASSERT_TRUE(panel.newFeed());
        EXPECT_EQ(panel.newFeed()->filename(), expected);
        EXPECT_EQ(m_folder->items().last(), panel.newFeed());
        EXPECT_EQ(panel.newFeed()->feedAttributes()->itemTemplate(), m_library->defaultTemplate());
        const std::shared_ptr<VLFeed> written = readBack(directory + u'/' + expected);
        EXPECT_EQ(written->title(), QStringLiteral("A/B News"));
        EXPECT_EQ(written->link(), QUrl(QStringLiteral("https://example.com/")));
        EXPECT_EQ(written->descriptionText(), QStringLiteral("News of A and B"));
    }
    EXPECT_TRUE(alertMessages().isEmpty());
}

TEST_F(VLNewFeedPanelTests, ATypedNameSurvivesTitlesAndATakenNameIsRefusedNotChanged)
{
    VLNewFeedPanel &panel = showPanel();
    panel.next();
    enterStandardChannel(panel, QStringLiteral("First"));
    EXPECT_EQ(panel.filename(), QStringLiteral("First.xml"));
    // The name has not been edited by hand, so it still follows the title.
    type(field<QLineEdit>(panel, "standardTitleField"), QStringLiteral("Second"));
    EXPECT_EQ(panel.filename(), QStringLiteral("Second.xml")) << "still the automatic name";

    QLineEdit *name = field<QLineEdit>(panel, "filenameField");
    name->setFocus();
    // The leading dot and the slash each become a dash and the second dot stays, so "../Mine.xml"
    // turns into "-.-Mine.xml" and cannot point outside the folder.
    type(name, QStringLiteral("../Mine.xml"));
    EXPECT_EQ(panel.filename(), QStringLiteral("-.-Mine.xml")) << "one path component";
    // From the first edit by hand, the name no longer follows the title.
    type(field<QLineEdit>(panel, "standardTitleField"), QStringLiteral("Third"));
    EXPECT_EQ(panel.filename(), QStringLiteral("-.-Mine.xml"));

    // The file appears after the name was typed, so the clash is found by next(). An automatic
    // name would get a number; a typed one is refused and left as it is.
    writeFile(m_folder->absoluteFilename() + QStringLiteral("/-.-Mine.xml"), MinimalChannelFile);
    const qsizetype items = m_folder->countOfItems();
    panel.next();
    EXPECT_EQ(alertMessages(), QStringList{QStringLiteral("A file with that name already exists.")});
    EXPECT_EQ(m_alerts.last().informativeText,
              QStringLiteral("A file with the name \"-.-Mine.xml\" already exists in this location. Choose another name."));
    EXPECT_EQ(panel.filename(), QStringLiteral("-.-Mine.xml"));
    EXPECT_EQ(m_folder->countOfItems(), items);
    EXPECT_TRUE(m_codes.isEmpty());
    EXPECT_EQ(panel.currentStep(), VLNewFeedSteps::StandardFeedStep);
}

TEST_F(VLNewFeedPanelTests, ABlankTitleProposesNoNameSoTheNameIsAskedFor)
{
    VLNewFeedPanel &panel = showPanel();
    panel.next();
    // Spaces alone count as no title for naming, so no name is proposed and the name check is what
    // stops next().
    enterStandardChannel(panel, QStringLiteral("   "));
    EXPECT_TRUE(panel.filename().isEmpty());
    panel.next();
    EXPECT_EQ(alertMessages(), QStringList{QStringLiteral("No file name is specified.")});
    EXPECT_TRUE(panel.errors().contains(QStringLiteral("filename")));
    // An empty name must not end up as a file made of the extension alone.
    EXPECT_FALSE(QFileInfo::exists(m_folder->absoluteFilename() + QStringLiteral("/.xml")));
}

TEST_F(VLNewFeedPanelTests, ACustomLocationKeepsTheFileThereAndLinksItUnderAUniqueName)
{
    const QString custom = VLTest::makeTemporaryFolder();
    // Takes the name in the library folder but not in the custom one. The real file can therefore
    // be "Elsewhere.xml" while the link to it has to become "Elsewhere 1.xml".
    writeFile(m_folder->absoluteFilename() + QStringLiteral("/Elsewhere.xml"), MinimalChannelFile);
    VLNewFeedPanel &panel = showPanel();
    panel.setUseCustomLocation(true);
    panel.setCustomLocation(custom);
    panel.next();
    enterStandardChannel(panel, QStringLiteral("Elsewhere"));
    EXPECT_EQ(panel.filePath(), custom + QStringLiteral("/Elsewhere.xml"));
    panel.next();
    ASSERT_EQ(m_codes, QList<int>{VLNewFeedPanel::Created}) << alertMessages().join(u';').toStdString();

    const QString link = m_folder->absoluteFilename() + QStringLiteral("/Elsewhere 1.xml");
    EXPECT_EQ(panel.newFeed()->filename(), QStringLiteral("Elsewhere 1.xml"));
    EXPECT_EQ(QFileInfo(link).symLinkTarget(), QFileInfo(custom + QStringLiteral("/Elsewhere.xml")).absoluteFilePath());
    EXPECT_EQ(readBack(custom + QStringLiteral("/Elsewhere.xml"))->title(), QStringLiteral("Elsewhere"));

    // The feed loads through the link.
    auto loaded = VLLibraryObject::create<VLFeed>();
    // Names the feed after the link that already exists, without renaming anything on disk.
    loaded->setFilenameWithoutRename(QStringLiteral("Elsewhere 1.xml"));
    m_folder->addFeed(loaded);
    VLError error;
    ASSERT_TRUE(loaded->loadData(&error)) << error.toString().toStdString();
    EXPECT_EQ(loaded->title(), QStringLiteral("Elsewhere"));
}

TEST_F(VLNewFeedPanelTests, AFileThatCannotBeWrittenLeavesTheLibraryAndTheSheetAsTheyWere)
{
    VLNewFeedPanel &panel = showPanel();
    panel.setUseCustomLocation(true);
    // Neither "missing" nor "deeper" exists, so opening the file for writing fails. The folder is
    // not created on the way.
    panel.setCustomLocation(VLTest::makeTemporaryFolder() + QStringLiteral("/missing/deeper"));
    panel.next();
    enterStandardChannel(panel, QStringLiteral("Nowhere"));
    // Counted just before the attempt, so the check below shows that the failed feed was not left
    // in the folder.
    const qsizetype items = m_folder->countOfItems();
    panel.next();
    EXPECT_EQ(alertMessages(), QStringList{QStringLiteral("The feed could not be created.")});
    EXPECT_FALSE(m_alerts.last().informativeText.isEmpty());
    EXPECT_EQ(m_folder->countOfItems(), items);
    EXPECT_FALSE(panel.newFeed());
    EXPECT_TRUE(m_codes.isEmpty());
    EXPECT_TRUE(panel.isVisible());
    EXPECT_EQ(panel.currentStep(), VLNewFeedSteps::StandardFeedStep);
}

TEST_F(VLNewFeedPanelTests, TurningOnAnUnsetCustomLocationAsksForItAndARefusalTurnsItOff)
{
    const QString chosen = VLTest::makeTemporaryFolder();
    // First the dialog is refused, then accepted.
    for (const bool accept : {false, true}) {
        SCOPED_TRACE(accept);
        QStringList titles;
        // Answers the folder dialog in place of a user. The lambda refers to locals of this round,
        // so it must not stay installed after it.
        const VLFileDialogSheet::Presenter previous = VLFileDialogSheet::setPresenter(
            [&](QFileDialog *dialog, VLFileDialogSheet::Completion completion) {
                titles.append(dialog->windowTitle());
                dialog->setDirectory(chosen);
                dialog->selectFile(chosen);
                completion(accept);
                dialog->close();
            });
        m_codes.clear();
        VLNewFeedPanel &panel = showPanel();
        // No location has been set yet, so this is what brings up the dialog. The single title
        // recorded below shows that next() does not ask a second time.
        panel.setUseCustomLocation(true);
        panel.next();
        enterStandardChannel(panel, accept ? QStringLiteral("Chosen") : QStringLiteral("Refused"));
        panel.next();
        // Put back before the ASSERT below, which would leave the test at once and keep a
        // presenter with dead references.
        VLFileDialogSheet::setPresenter(previous);
        EXPECT_EQ(titles, QStringList{QStringLiteral("Choose Feed Location")});
        ASSERT_EQ(m_codes, QList<int>{VLNewFeedPanel::Created});
        EXPECT_EQ(panel.useCustomLocation(), accept);
        // After a refusal the custom location is off again, and the file goes to the library
        // folder as usual.
        const QString written = accept ? chosen + QStringLiteral("/Chosen.xml")
                                       : m_folder->absoluteFilename() + QStringLiteral("/Refused.xml");
        EXPECT_TRUE(QFileInfo(written).isFile()) << written.toStdString();
    }
}

TEST_F(VLNewFeedPanelTests, APodcastTemplateOfBothExtensionsGetsPodcastSectionsAndBothParts)
{
    VLNewFeedPanel &panel = showPanel();
    chooseTemplate(panel, templateWith(true, true));
    ASSERT_EQ(panel.currentStep(), VLNewFeedSteps::SparkleAppcastStep);
    QStringList shown;
    // The order matters too: podcast sections come first, then the Sparkle settings, with the file
    // name last.
    for (VLDisclosureItemView *section : panel.disclosureView()->itemViews())
        shown.append(section->identifier());
    EXPECT_EQ(shown, (QStringList{VLNewFeedSteps::iTunesRequiredItem, VLNewFeedSteps::iTunesOwnerItem,
                                  VLNewFeedSteps::SparkleSettingsItem, VLNewFeedSteps::FilenameItem}));
    EXPECT_EQ(panel.instructionText(), QStringLiteral("Enter the following information about this podcast..."));

    // Just the title, so the first next() stops at the missing web site.
    type(field<QLineEdit>(panel, "iTunesTitleField"), QStringLiteral("Cast"));
    panel.next();
    EXPECT_EQ(alertMessages(), QStringList{QStringLiteral("No Web Site is specified.")}) << "the podcast checks run";
    enterPodcastChannel(panel);
    // Signing is switched on with no key file chosen, which the appcast check refuses; switched
    // off again, the same entries pass.
    field<QCheckBox>(panel, "dsaCheckBox")->setChecked(true);
    panel.next();
    EXPECT_EQ(alertMessages().last(), QStringLiteral("Private DSA Signature file is empty.")) << "so do the appcast's";
    field<QCheckBox>(panel, "dsaCheckBox")->setChecked(false);
    panel.next();
    ASSERT_EQ(m_codes, QList<int>{VLNewFeedPanel::Created}) << alertMessages().join(u';').toStdString();

    const std::shared_ptr<VLFeed> feed = panel.newFeed();
    EXPECT_TRUE(feed->useiTunesExtension());
    EXPECT_TRUE(feed->useSparkleExtension());
    // Compares the pointers: a shared object would let later changes in the panel reach the feed.
    EXPECT_NE(feed->iTunesAttributes(), panel.iTunesAttributes()) << "the feed holds a copy";
    EXPECT_EQ(feed->iTunesAttributes()->categories().size(), 1);
    EXPECT_EQ(feed->feedAttributes()->sparkleSettings()->frameworkVersion(), 3);
    const std::shared_ptr<VLFeed> written = readBack(m_folder->absoluteFilename() + QStringLiteral("/Cast.xml"));
    EXPECT_EQ(written->iTunesAttributes()->imageURL(), QUrl(QStringLiteral("https://example.com/cast.png")));
    EXPECT_EQ(written->iTunesAttributes()->categories().size(), 1);
}

TEST_F(VLNewFeedPanelTests, NoSelectedTemplateLeadsToTheStandardStepAndNoTemplate)
{
    VLNewFeedPanel &panel = showPanel();
    // The sheet opens with the default template selected, so the selection has to be cleared to
    // get none.
    panel.chooseTemplateController()->collectionView()->clearSelection();
    EXPECT_FALSE(panel.selectedTemplate());
    panel.next();
    EXPECT_EQ(panel.currentStep(), VLNewFeedSteps::StandardFeedStep);
    enterStandardChannel(panel, QStringLiteral("Plain"));
    panel.next();
    ASSERT_EQ(m_codes, QList<int>{VLNewFeedPanel::Created});
    EXPECT_FALSE(panel.newFeed()->feedAttributes()->itemTemplate());
}

TEST_F(VLNewFeedPanelTests, PreviousKeepsEntriesAndOnlyTheFirstRunFormQuits)
{
    VLNewFeedPanel &normal = showPanel(false);
    EXPECT_FALSE(normal.prevButton()->isEnabled());
    EXPECT_EQ(normal.prevButton()->text(), QStringLiteral("Previous"));
    // Called directly, past the disabled button: on the first step of the normal form it neither
    // closes the sheet nor quits.
    normal.previous();
    EXPECT_TRUE(normal.isVisible());
    EXPECT_EQ(m_terminations, 0);
    normal.next();
    enterStandardChannel(normal, QStringLiteral("Kept"));
    normal.prevButton()->click();
    EXPECT_EQ(normal.currentStep(), 0);
    // Going back and forward again must neither reset the fields nor renumber the automatic name.
    normal.next();
    EXPECT_EQ(field<QLineEdit>(normal, "standardTitleField")->text(), QStringLiteral("Kept"));
    EXPECT_EQ(normal.filename(), QStringLiteral("Kept.xml"));

    // This destroys the first panel, so "normal" must not be used below.
    VLNewFeedPanel &firstRun = showPanel(true);
    EXPECT_EQ(firstRun.prevButton()->text(), QStringLiteral("Quit"));
    EXPECT_TRUE(firstRun.prevButton()->isEnabled());
    firstRun.prevButton()->click();
    // Quit ends the sheet as cancelled as well as asking the application to terminate.
    EXPECT_EQ(m_codes, QList<int>{VLNewFeedPanel::Cancelled});
    EXPECT_EQ(m_terminations, 1);
    EXPECT_FALSE(firstRun.isVisible());
}

TEST_F(VLNewFeedPanelTests, TheImportItemsEndTheSheetWithoutCreatingAnything)
{
    const qsizetype items = m_folder->countOfItems();
    // Each import item ends the sheet with its own code, 1000 for a file and 1001 for an address.
    for (const auto &[name, code] : {std::pair{"importFile", 1000}, std::pair{"importURL", 1001}}) {
        m_codes.clear();
        VLNewFeedPanel &panel = showPanel();
        panel.next();
        // Valid entries are in place, so a feed could have been created; the checks after the loop
        // show that none was.
        enterStandardChannel(panel, QStringLiteral("Unused"));
        QMenu *menu = panel.importButton()->menu();
        ASSERT_TRUE(menu);
        EXPECT_EQ(panel.importButton()->text(), QStringLiteral("Import an Existing Feed"));
        menu->findChild<QAction *>(QString::fromLatin1(name))->trigger();
        EXPECT_EQ(m_codes, QList<int>{code});
        EXPECT_FALSE(panel.isVisible());
        EXPECT_FALSE(panel.newFeed());
    }
    EXPECT_EQ(m_folder->countOfItems(), items);
    EXPECT_FALSE(QFileInfo::exists(m_folder->absoluteFilename() + QStringLiteral("/Unused.xml")));
}

TEST_F(VLNewFeedPanelTests, ArtworkFromAFileOrAnAddressAndTheMenuChecks)
{
    VLNewFeedPanel &panel = showPanel();
    const QString image = VLTest::makeTemporaryFolder() + QStringLiteral("/art.png");
    // A real picture, because the well has to load it.
    QImage(8, 8, QImage::Format_RGB32).save(image);
    QMenu *menu = panel.artworkMenu();
    const auto checked = [menu](const char *name) {
        return menu->findChild<QAction *>(QString::fromLatin1(name))->isChecked();
    };

    // Index 0 is carried over into the upload as size mode 0. Choosing an address later puts the
    // mode at 1.
    field<QComboBox>(panel, "imageSizeModePopup")->setCurrentIndex(0);
    panel.uploadImageViewDidAcceptFile(image);
    ASSERT_TRUE(panel.iTunesAttributes()->isImageUpload());
    EXPECT_EQ(panel.iTunesAttributes()->imageUpload()->imageSizeMode(), 0);
    EXPECT_EQ(panel.artworkView()->imageURL(), QUrl::fromLocalFile(image));
    // The picture may arrive later than the address, so this waits for it instead of checking at
    // once.
    EXPECT_TRUE(VLTest::waitUntil([&] { return !panel.artworkView()->image().isNull(); }));
    // The menu is never opened here, so the update that sets its check marks is called by hand.
    panel.menuNeedsUpdate(menu);
    EXPECT_TRUE(checked("chooseImage"));
    EXPECT_FALSE(checked("openImageURL"));

    // A gif address raises the alert, yet the switch from upload to address has already taken
    // place.
    panel.uploadImageViewDidChooseURL(QUrl(QStringLiteral("https://example.com/art.gif")));
    EXPECT_EQ(alertMessages(), QStringList{QStringLiteral("Image URL does not have a \"jpg\" or \"png\" extension.")});
    EXPECT_EQ(m_alerts.last().informativeText, QStringLiteral("Enter a valid URL to a JPG or PNG image and try again."));
    EXPECT_FALSE(panel.iTunesAttributes()->isImageUpload()) << "a chosen address clears the upload";
    EXPECT_EQ(panel.imageSizeMode(), 1);

    // The extension is compared without regard to case, so "JPG" passes and the alert count stays
    // at 1.
    panel.uploadImageViewDidChooseURL(QUrl(QStringLiteral("https://example.com/art.JPG")));
    EXPECT_EQ(m_alerts.size(), 1);
    EXPECT_EQ(panel.iTunesAttributes()->imageURL(), QUrl(QStringLiteral("https://example.com/art.JPG")));
    panel.menuNeedsUpdate(menu);
    EXPECT_TRUE(checked("openImageURL"));
    EXPECT_FALSE(checked("chooseImage"));

    panel.uploadImageViewDidRemoveImage();
    // Removing artwork clears a chosen address too, not just an upload.
    EXPECT_TRUE(panel.iTunesAttributes()->imageURL().isEmpty());

    // The menu's Remove goes through the well, which clears the picture and reports it.
    panel.uploadImageViewDidAcceptFile(image);
    EXPECT_TRUE(VLTest::waitUntil([&] { return !panel.artworkView()->image().isNull(); }));
    menu->findChild<QAction *>(QStringLiteral("removeImage"))->trigger();
    EXPECT_TRUE(panel.iTunesAttributes()->imageURL().isEmpty());
    EXPECT_FALSE(panel.iTunesAttributes()->isImageUpload());
    EXPECT_TRUE(panel.artworkView()->imageURL().isEmpty());
}

TEST_F(VLNewFeedPanelTests, FrameworkVersionSwitchesSigningAndCompletionsComeFromTheCard)
{
    const VLAddressBook book([] {
        return QList<VLAddressBook::Card>{{"Ada", "Lovelace", {QStringLiteral("ada@example.com")}}};
    });
    VLNewFeedPanel &panel = showPanel(false, &book);
    // Of these versions only 3 turns on automatic EdDSA signatures. Going up from 1 also shows
    // that choosing a version changes the setting, which starts out on.
    for (const auto &[version, signing] : {std::pair{1, false}, std::pair{2, false}, std::pair{3, true}}) {
        panel.chooseSparkleFrameworkVersion(version);
        EXPECT_EQ(panel.sparkleSettings()->automaticallyGenerateEdDSASignatures(), signing) << version;
    }

    auto *author = field<VLAutoCompleteField>(panel, "authorField");
    auto *email = field<VLAutoCompleteField>(panel, "ownerEmailField");
    auto *imageURL = field<VLAutoCompleteField>(panel, "imageURLField");
    // Written explicitly both ways, so the result does not rest on a stored default. The key is
    // removed at the end to keep it from reaching other tests.
    VLUserDefaults::standardUserDefaults().setObject(false, QStringLiteral("VLAutoCompleteFields"));
    EXPECT_FALSE(panel.fieldShouldAutoComplete(author));
    VLUserDefaults::standardUserDefaults().setObject(true, QStringLiteral("VLAutoCompleteFields"));
    EXPECT_TRUE(panel.fieldShouldAutoComplete(author));
    // Matching starts from the typed beginning and ignores case: "ad" finds "Ada Lovelace", and
    // "ADA" finds the lower-case address.
    author->setText(QStringLiteral("ad"));
    EXPECT_EQ(panel.completionsForField(author), QStringList{QStringLiteral("Ada Lovelace")});
    email->setText(QStringLiteral("ADA"));
    EXPECT_EQ(panel.completionsForField(email), QStringList{QStringLiteral("ada@example.com")});
    // Image addresses are completed from the feed's link and not from the card, so there is
    // nothing to offer until a link is set.
    EXPECT_TRUE(panel.completionsForField(imageURL).isEmpty());
    panel.setLink(QUrl(QStringLiteral("https://example.com/show")));
    EXPECT_EQ(panel.completionsForField(imageURL), QStringList{QStringLiteral("https://example.com/show")});
    VLUserDefaults::standardUserDefaults().removeObjectForKey(QStringLiteral("VLAutoCompleteFields"));
}

TEST_F(VLNewFeedPanelTests, TheWindowsNewFeedSelectsTheCreatedFeedWithAnEmptyUndoStack)
{
    window().show();
    // The window passes itself as the sender and the library is still empty; both are needed for
    // the form that quits on close.
    window().newFeed(&window());
    VLNewFeedPanel *panel = window().newFeedPanel();
    ASSERT_TRUE(panel);
    EXPECT_TRUE(panel->shouldQuitOnClose()) << "the window itself asks and the library has no feed";
    // This sheet was made by the window and not by showPanel(), so the empty book has to be set
    // here.
    panel->setAddressBook(&m_noCard);
    panel->next();
    enterStandardChannel(*panel, QStringLiteral("Fresh"));
    panel->next();
    // Every end drops the sheet.
    QPointer<VLNewFeedPanel> ended = panel;
    // The ended sheet is deleted through a deferred delete, which this delivers at once. The
    // guarded pointer then turns null, while the plain one would dangle.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(ended);
    EXPECT_FALSE(window().newFeedPanel());
    const std::shared_ptr<VLFeed> selected = window().sidebarController()->selectedFeed();
    ASSERT_TRUE(selected);
    EXPECT_EQ(selected->title(), QStringLiteral("Fresh"));
    // Creating a feed must not leave a step that could be undone.
    EXPECT_FALSE(undoManager().canUndo());

    // A library with a feed, or another sender, gets the normal form.
    window().newFeed(nullptr);
    ASSERT_TRUE(window().newFeedPanel());
    EXPECT_FALSE(window().newFeedPanel()->shouldQuitOnClose());
    window().newFeedPanel()->cancel();
    EXPECT_FALSE(window().newFeedPanel());
    // The right sender again, but the library now has the feed created above, so this is the
    // normal form too.
    window().newFeed(&window());
    ASSERT_TRUE(window().newFeedPanel());
    EXPECT_FALSE(window().newFeedPanel()->shouldQuitOnClose());
    window().newFeedPanel()->cancel();
}

TEST_F(VLNewFeedPanelTests, ImportFileFromTheSheetOpensTheWindowsImportAndACancelComesBackToTheFirstRunSheet)
{
    window().show();
    QStringList accepts;
    // Refuses the dialog and notes its accept label, which tells the import dialog from the
    // location dialog.
    const VLFileDialogSheet::Presenter previous = VLFileDialogSheet::setPresenter(
        [&accepts](QFileDialog *dialog, VLFileDialogSheet::Completion completion) {
            accepts.append(dialog->labelText(QFileDialog::Accept));
            completion(false);
            dialog->close();
        });
    window().newFeed(&window());
    ASSERT_TRUE(window().newFeedPanel());
    // Ends the sheet and opens the window's import. The refusal comes back within this call, so a
    // new sheet is already up when it returns.
    window().newFeedPanel()->importFile();
    // Put back before the ASSERT below, since the lambda refers to a local list.
    VLFileDialogSheet::setPresenter(previous);
    EXPECT_EQ(accepts, QStringList{QStringLiteral("Import")});
    ASSERT_TRUE(window().newFeedPanel()) << "an empty library offers the sheet again";
    EXPECT_TRUE(window().newFeedPanel()->shouldQuitOnClose());
    EXPECT_TRUE(m_folder->items().isEmpty());
    window().newFeedPanel()->cancel();
}

} // namespace
