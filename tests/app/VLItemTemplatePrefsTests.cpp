/*
 * Drives the item template pane of the preferences window and checks what its actions do to the
 * library, the listed rows, the feeds and the notifications. The fixture fills the library with
 * the standard templates before it opens the pane, so each test starts from a full list. Alerts
 * are answered by VLScriptedAlerts with the index of a button, and dialogs either by a handler set
 * up before the action or by calling the panel once it is visible. Editing works on a separate
 * template held by the panel's controller, which reaches the library's template when a save is
 * accepted.
 */
#include "VLModalWidgets.h"
#include "VLPrefsTestFixture.h"
#include "VLScriptedAlerts.h"

#include "VLTestSupport.h"
#include "app/VLItemTemplatePrefsController.h"
#include "controls/VLTableView.h"
#include "controls/VLTemplateImage.h"
#include "editors/VLEditTemplatePanel.h"
#include "editors/VLItemTemplateController.h"
#include "editors/VLSaveTemplatePanel.h"
#include "editors/VLTemplatePrefsTableCell.h"
#include "editors/VLTemplatesPrefsArrayController.h"
#include "model/VLFeed.h"
#include "model/VLFeedAttributes.h"
#include "model/VLFolder.h"
#include "model/VLTemplate.h"
#include "platform/VLNotificationCenter.h"
#include "platform/VLUndoManager.h"

#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QStandardItemModel>
#include <QTest>

// Opens the template pane on a library holding the standard templates. The helpers go through
// pane() and m_library on each call, so they follow what a test has changed in between.
class VLItemTemplatePrefsTest : public VLPrefsTestFixture
{
protected:
    void SetUp() override
    {
        // The base goes first, since the lines below already use m_library and controller().
        VLPrefsTestFixture::SetUp();
        m_library->defaultTemplate();
        for (const std::shared_ptr<VLTemplate> &standard : VLTemplate::standardTemplates()) {
            // Looking up the identifier first keeps a standard template that the library already
            // holds from being added twice.
            if (!m_library->templateWithIdentifier(standard->identifier()))
                m_library->addTemplate(standard);
        }
        // The library is filled by now, so the pane opens on the complete list. The window is
        // shown before its pane is chosen.
        controller().showPrefsWindow();
        controller().showItemTemplatePrefs();
    }
    VLItemTemplatePrefsController *pane()
    {
        // The cast is unchecked and holds only while the item template pane is the current one, as
        // SetUp() leaves it. A test that switches panes must not call this.
        return static_cast<VLItemTemplatePrefsController *>(currentPane());
    }

    std::shared_ptr<VLTemplate> standardTemplate() const
    {
        // Returns the first match in library order, or null when there is none, so callers assert
        // on the result before using it.
        for (const std::shared_ptr<VLTemplate> &itemTemplate : m_library->templates()) {
            if (itemTemplate->templateType() == VLTemplate::StandardTemplateType)
                return itemTemplate;
        }
        return nullptr;
    }
    std::shared_ptr<VLTemplate> addCustomTemplate(const QString &name)
    {
        auto custom = VLTemplate::globalCustomTemplate();
        // Named before it is added, so the template is never in the library under its initial
        // name.
        custom->setName(name);
        m_library->addTemplate(custom);
        return custom;
    }
    QList<std::shared_ptr<VLFeed>> feedsUsing(const std::shared_ptr<VLTemplate> &itemTemplate, int count)
    {
        // The counter gives each call its own folder name: "Shows 1", then "Shows 2".
        auto folder = makeFolder(*m_library, QStringLiteral("Shows %1").arg(++m_folders));
        QList<std::shared_ptr<VLFeed>> feeds;
        for (int index = 0; index < count; ++index) {
            feeds.append(addFeed(*folder));
            feeds.last()->feedAttributes()->setItemTemplate(itemTemplate);
        }
        // Clears what the setup may have registered, so a later canUndo() speaks only for the
        // action under test.
        undoManager().removeAllActions();
        return feeds;
    }
    int rowOf(const std::shared_ptr<VLTemplate> &itemTemplate)
    {
        // The position in the controller's content is used as a row of the table model, so the two
        // must keep the same order. The result is -1 for a template that is not listed.
        return int(pane()->templatesController()->content().indexOf(itemTemplate));
    }
    // The row as the table's own cell paints it, unselected, on a transparent picture of the row's size.
    QImage paintedRow(int row)
    {
        VLTableView *table = pane()->templatesTable();
        const QModelIndex index = pane()->templatesModel()->index(row, 0);
        const QSize size = table->visualRect(index).size();
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        // With a transparent ground, a pixel with any alpha must have been painted by the cell,
        // which is how the test for inked lines finds text.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        QStyleOptionViewItem option;
        option.initFrom(table);
        option.rect = QRect(QPoint(0, 0), size);
        // State_Selected is left out, so no highlight is painted behind the icon, even when the
        // row is selected in the table.
        option.state = QStyle::State_Enabled | QStyle::State_Active;
        table->itemDelegate()->paint(&painter, option, index);
        // The painter has to let go of the image before the image is handed back.
        painter.end();
        return image;
    }
    QStringList listedNames()
    {
        QStringList names;
        for (int row = 0; row < pane()->templatesModel()->rowCount(); ++row)
            names.append(pane()->templatesModel()->item(row, 0)->text());
        return names;
    }

    int m_folders = 0;
};

TEST_F(VLItemTemplatePrefsTest, TheTemplatesAreListedByNameIgnoringCase)
{
    addCustomTemplate(QStringLiteral("alpha"));
    addCustomTemplate(QStringLiteral("Zeta <b>bold</b>"));
    const QStringList names = listedNames();
    // Sorting a copy and comparing it with the original checks the order without naming the
    // standard templates, so new ones do not break the test.
    QStringList sorted = names;
    std::sort(sorted.begin(), sorted.end(), [](const QString &left, const QString &right) {
        return left.compare(right, Qt::CaseInsensitive) < 0;
    });
    EXPECT_EQ(names, sorted);
    EXPECT_EQ(names.size(), m_library->templates().size());
    // Markup in a name must come through as plain characters, neither stripped nor interpreted.
    EXPECT_TRUE(names.contains(QStringLiteral("Zeta <b>bold</b>")));
    const int alpha = int(names.indexOf(QStringLiteral("alpha")));
    // A custom template made without a description shows this placeholder in its place.
    EXPECT_EQ(
        pane()->templatesModel()->item(alpha)->data(VLTemplatePrefsTableCell::DescriptionRole).toString(),
        QStringLiteral("No Description"));
}

TEST_F(VLItemTemplatePrefsTest, EachRowShowsTheTemplatesIconNameAndDescriptionInTheTemplateCell)
{
    auto appcast = VLTemplate::globalCustomTemplate();
    appcast->setName(QStringLiteral("Betas"));
    // Both extensions are switched on, while the expected picture below is "Sparkle", so the test
    // also fixes which of the two decides the icon.
    appcast->setUseSparkleExtension(true);
    appcast->setUseiTunesExtension(true);
    appcast->setDescriptionText(QStringLiteral("Builds for <i>testers</i>"));
    m_library->addTemplate(appcast);
    auto plain = addCustomTemplate(QStringLiteral("Notes"));
    pane()->selectTemplate(nullptr);
    ASSERT_NE(qobject_cast<VLTemplatePrefsTableCell *>(pane()->templatesTable()->itemDelegate()), nullptr);
    EXPECT_EQ(pane()->templatesModel()->columnCount(), 1);

    struct Row
    {
        std::shared_ptr<VLTemplate> itemTemplate;
        QString image;
        QString description;
    };
    for (const Row &expected :
         {Row{appcast, QStringLiteral("Sparkle"), QStringLiteral("Builds for <i>testers</i>")},
          Row{plain, QStringLiteral("StandardRSS"), QStringLiteral("No Description")}}) {
        // Names the template in any failure message, since both rows run through the same checks.
        SCOPED_TRACE(expected.itemTemplate->name().toStdString());
        const int row = rowOf(expected.itemTemplate);
        ASSERT_GE(row, 0);
        const QStandardItem *item = pane()->templatesModel()->item(row);
        EXPECT_EQ(item->text(), expected.itemTemplate->name());
        EXPECT_EQ(item->data(VLTemplatePrefsTableCell::DescriptionRole).toString(), expected.description);

        const QImage painted = paintedRow(row);
        // A lower row would cut the icon off, and the comparison below would then read beyond the
        // painted picture.
        ASSERT_GE(painted.height(), VLTemplatePrefsTableCell::IconSize + 2 * VLTemplatePrefsTableCell::Margin)
            << "the icon fits the row";
        const QRect iconRect =
            VLTemplatePrefsTableCell::imageRectForBounds(QRectF(painted.rect())).toAlignedRect();
        const QSize side(VLTemplatePrefsTableCell::IconSize, VLTemplatePrefsTableCell::IconSize);
        // Drawn at the same size and at scale 1.0, so the two can be compared pixel by pixel. The
        // conversion matters because both images must have the same format for that.
        QImage icon = VLTemplateImage::pixmap(expected.image, side, 1.0).toImage();
        ASSERT_FALSE(icon.isNull());
        EXPECT_EQ(painted.copy(iconRect), icon.convertToFormat(QImage::Format_ARGB32_Premultiplied));

        // Both lines carry text.
        const auto inked = [&](const QRectF &line) {
            // toAlignedRect() rounds outwards to whole pixels, so the area is cut back to the
            // picture; pixel() must not be asked for a point outside it.
            const QRect area = line.toAlignedRect() & painted.rect();
            for (int y = area.top(); y <= area.bottom(); ++y)
                for (int x = area.left(); x <= area.right(); ++x)
                    if (qAlpha(painted.pixel(x, y)) > 0)
                        return true;
            return false;
        };
        EXPECT_TRUE(inked(VLTemplatePrefsTableCell::titleRectForBounds(QRectF(painted.rect()))));
        EXPECT_TRUE(inked(VLTemplatePrefsTableCell::descriptionRectForBounds(QRectF(painted.rect()))));
    }
}

TEST_F(VLItemTemplatePrefsTest, RemovingATemplateClearsItsFeedsWithoutUndoAndSaysSoOnce)
{
    auto custom = addCustomTemplate(QStringLiteral("Interviews"));
    const QList<std::shared_ptr<VLFeed>> feeds = feedsUsing(custom, 3);
    QList<VLNotification> deleted;
    // No sender is given, because the test itself checks which template the notification names.
    const auto token = VLNotificationCenter::defaultCenter().addObserver(
        VLItemTemplateDeletedNotification, nullptr,
        [&](const VLNotification &notification) { deleted.append(notification); });

    pane()->selectTemplate(custom);
    VLScriptedAlerts alerts(0);
    // The key press takes the user's path through the table, and answer 0 presses the first button
    // of the alert that follows.
    QTest::keyClick(pane()->templatesTable(), Qt::Key_Delete);
    VLNotificationCenter::defaultCenter().removeObserver(token);

    ASSERT_EQ(alerts.alerts.size(), 1);
    EXPECT_FALSE(m_library->templates().contains(custom));
    EXPECT_FALSE(listedNames().contains(QStringLiteral("Interviews")));
    for (const auto &feed : feeds)
        EXPECT_EQ(feed->feedAttributes()->itemTemplate(), nullptr);
    // Three feeds lose their template, yet one notification is expected, carrying all three in its
    // user info.
    ASSERT_EQ(deleted.size(), 1);
    EXPECT_EQ(deleted[0].object, custom.get());
    const QVariantList listed = deleted[0].userInfo.value(VLFeeds).toList();
    ASSERT_EQ(listed.size(), 3);
    // The feeds travel as untyped pointers and are expected in the order in which they were given
    // the template.
    for (int index = 0; index < 3; ++index)
        EXPECT_EQ(listed[index].value<void *>(), static_cast<void *>(feeds[index].get()));
    // feedsUsing() emptied the undo manager, so an undo action found here would have come from the
    // removal.
    EXPECT_FALSE(undoManager().canUndo());
}

TEST_F(VLItemTemplatePrefsTest, TheDefaultTemplateCannotBeDeletedButADoubleClickEditsIt)
{
    const std::shared_ptr<VLTemplate> defaultTemplate = m_library->defaultTemplate();
    pane()->selectTemplate(defaultTemplate);
    EXPECT_FALSE(pane()->canEditTemplate());
    EXPECT_TRUE(pane()->canResetTemplate());
    // The scripted answer would agree to a deletion, so if the pane did ask, the test would fail
    // both on the alert and on the missing template.
    VLScriptedAlerts alerts(0);
    QTest::keyClick(pane()->templatesTable(), Qt::Key_Delete);
    EXPECT_TRUE(alerts.alerts.isEmpty());
    EXPECT_TRUE(m_library->templates().contains(defaultTemplate));

    const int row = rowOf(defaultTemplate);
    // Set up before the double click, so the cancel is ready when the sheet appears. The cast is
    // unchecked and relies on the edit sheet being the first dialog shown.
    VLTest::whenDialogShown<QDialog>(
        [](QDialog &panel) { static_cast<VLEditTemplatePanel &>(panel).cancel(); });
    pane()->rowDoubleClicked(pane()->templatesModel()->index(row, 0));
    // The sheet may open only after the call has returned, so the test waits for the panel to
    // receive its template, and further down for the panel to close.
    ASSERT_TRUE(
        VLTest::waitUntil([&] { return pane()->editTemplatePanel()->originalTemplate() != nullptr; }));
    EXPECT_EQ(pane()->editTemplatePanel()->originalTemplate(), defaultTemplate);
    ASSERT_TRUE(VLTest::waitUntil([&] { return !pane()->editTemplatePanel()->isVisible(); }));
}

TEST_F(VLItemTemplatePrefsTest, AddingSavesTheNewTemplateIntoTheLibrary)
{
    const qsizetype before = m_library->templates().size();
    pane()->addTemplate();
    VLEditTemplatePanel *panel = pane()->editTemplatePanel();
    ASSERT_TRUE(VLTest::waitUntil([&] { return panel->isVisible(); }));
    // This is the object that later lands in the library. The edits below go to the controller's
    // template instead, and the name checked at the end shows that saving carried them over.
    const std::shared_ptr<VLTemplate> added = panel->originalTemplate();
    EXPECT_EQ(added->templateType(), int(VLTemplate::CustomTemplateType));

    // A nameless template is refused and the sheet stays.
    VLScriptedAlerts alerts(0);
    panel->templateController()->itemTemplate()->setName(QString());
    panel->save();
    ASSERT_EQ(alerts.alerts.size(), 1);
    EXPECT_EQ(alerts.alerts[0].messageText, QStringLiteral("The template has no name."));
    EXPECT_TRUE(panel->isVisible());
    // The default template's name is certain to be taken, which brings up the second kind of
    // refusal.
    panel->templateController()->itemTemplate()->setName(m_library->defaultTemplate()->name());
    panel->save();
    ASSERT_EQ(alerts.alerts.size(), 2);
    EXPECT_TRUE(alerts.alerts[1].messageText.startsWith(QStringLiteral("A template already exists")));

    // The same sheet goes on after two refusals. Of three saves only this one adds a template,
    // hence before + 1.
    panel->templateController()->itemTemplate()->setName(QStringLiteral("Reviews"));
    panel->save();
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(m_library->templates().size(), before + 1);
    EXPECT_TRUE(m_library->templates().contains(added));
    EXPECT_EQ(added->name(), QStringLiteral("Reviews"));
    EXPECT_EQ(pane()->selectedTemplate(), added);
}

TEST_F(VLItemTemplatePrefsTest, ACopyOfTheDefaultTemplateIsCustomAndLeavesTheDefault)
{
    const std::shared_ptr<VLTemplate> defaultTemplate = m_library->defaultTemplate();
    const QString defaultName = defaultTemplate->name();
    pane()->selectTemplate(defaultTemplate);
    // The handler is in place before saveAsCopy() shows the panel. It fills in the name and saves
    // as a user would.
    VLTest::whenDialogShown<QDialog>([](QDialog &dialog) {
        auto &panel = static_cast<VLSaveTemplatePanel &>(dialog);
        panel.nameField()->setText(QStringLiteral("My Default"));
        panel.save();
    });
    pane()->saveAsCopy();
    ASSERT_TRUE(VLTest::waitUntil([&] { return listedNames().contains(QStringLiteral("My Default")); }));
    // The copy is expected to become the selection, so it can be fetched without searching the
    // library by name.
    const std::shared_ptr<VLTemplate> copy = pane()->selectedTemplate();
    EXPECT_EQ(copy->templateType(), int(VLTemplate::CustomTemplateType));
    EXPECT_NE(copy, defaultTemplate);
    EXPECT_TRUE(defaultTemplate->isDefaultTemplate());
    EXPECT_EQ(defaultTemplate->name(), defaultName);
    EXPECT_FALSE(pane()->canResetTemplate());
    // Popping the menu up emits aboutToShow, which gives the pane its chance to bring the actions
    // up to date before one is checked.
    pane()->actionMenu()->popup(QPoint());
    EXPECT_FALSE(pane()->actionMenu()->findChild<QAction *>("revertStandardTemplate")->isEnabled());
    // Closed again so that no open popup is left holding the input for the tests that follow.
    pane()->actionMenu()->hide();
}

TEST_F(VLItemTemplatePrefsTest, TheSingleResetPutsAStandardTemplateBack)
{
    const std::shared_ptr<VLTemplate> standard = standardTemplate();
    ASSERT_TRUE(standard);
    const QString name = standard->name();
    standard->setName(QStringLiteral("Renamed"));
    pane()->selectTemplate(standard);
    ASSERT_TRUE(pane()->canResetTemplate());

    // Answer 1 declines, so the first reset must leave the changed name alone.
    VLScriptedAlerts alerts(1);
    pane()->revertStandardTemplate();
    EXPECT_EQ(standard->name(), QStringLiteral("Renamed"));
    // The same object goes on collecting, so the two resets together make the two alerts counted
    // below.
    alerts.answer = 0;
    pane()->revertStandardTemplate();
    ASSERT_EQ(alerts.alerts.size(), 2);
    EXPECT_EQ(alerts.alerts[0].messageText,
              QStringLiteral("Are you sure you want to reset this template to its initial values?"));
    EXPECT_EQ(standard->name(), name);

    // A template no built-in one matches is left alone.
    auto custom = addCustomTemplate(QStringLiteral("Mine"));
    // Called directly, past the confirmation, to reach the case where no built-in template
    // matches.
    pane()->revertTemplate(*custom);
    EXPECT_EQ(custom->name(), QStringLiteral("Mine"));
}

TEST_F(VLItemTemplatePrefsTest, ResettingTheStandardTemplatesReaddsARemovedOneAndKeepsCustomOnes)
{
    const std::shared_ptr<VLTemplate> standard = standardTemplate();
    ASSERT_TRUE(standard);
    // Kept apart from the object, since the template that comes back need not be the one removed;
    // the identifier is what they share.
    const QString identifier = standard->identifier();
    pane()->removeTemplate(standard);
    ASSERT_FALSE(m_library->templateWithIdentifier(identifier));
    auto custom = addCustomTemplate(QStringLiteral("Mine"));

    // The answer counts from 0 through the button titles checked below: 0 is "Reset All", 1
    // "Cancel" and 2 "Reset Standard Templates".
    VLScriptedAlerts alerts(2);
    pane()->revertAllToInitialValues();
    ASSERT_EQ(alerts.alerts.size(), 1);
    EXPECT_EQ(alerts.alerts[0].buttonTitles,
              QStringList({"Reset All", "Cancel", "Reset Standard Templates"}));
    EXPECT_TRUE(m_library->templateWithIdentifier(identifier));
    EXPECT_TRUE(m_library->templates().contains(custom));
}

TEST_F(VLItemTemplatePrefsTest, ResetAllRemovesCustomTemplatesAndClearsTheirFeeds)
{
    auto first = addCustomTemplate(QStringLiteral("First"));
    auto second = addCustomTemplate(QStringLiteral("Second"));
    // Two feeds on one template and one on the other, so the number of feeds (3) differs from the
    // number of templates (2).
    const QList<std::shared_ptr<VLFeed>> feeds = feedsUsing(first, 2) + feedsUsing(second, 1);
    int deletedNotifications = 0;
    const auto token = VLNotificationCenter::defaultCenter().addObserver(
        VLItemTemplateDeletedNotification, nullptr, [&](const VLNotification &) { ++deletedNotifications; });

    // The first round answers "Cancel" and must remove nothing; the second answers "Reset All".
    VLScriptedAlerts alerts(1);
    pane()->revertAllToInitialValues();
    EXPECT_TRUE(m_library->templates().contains(first));
    alerts.answer = 0;
    pane()->revertAllToInitialValues();
    VLNotificationCenter::defaultCenter().removeObserver(token);

    EXPECT_FALSE(m_library->templates().contains(first));
    EXPECT_FALSE(m_library->templates().contains(second));
    for (const auto &feed : feeds)
        EXPECT_EQ(feed->feedAttributes()->itemTemplate(), nullptr);
    // One notification for each removed template. A count of 3 would mean one per feed, and the
    // cancelled round must add none.
    EXPECT_EQ(deletedNotifications, 2);
    EXPECT_FALSE(listedNames().contains(QStringLiteral("First")));
    for (const std::shared_ptr<VLTemplate> &itemTemplate : m_library->templates())
        EXPECT_NE(itemTemplate->templateType(), int(VLTemplate::CustomTemplateType));
}

TEST_F(VLItemTemplatePrefsTest, TheEditSheetRefusesErrorsAnEmptyNameAndATakenOneOfTheSameCase)
{
    auto edited = addCustomTemplate(QStringLiteral("Reviews"));
    addCustomTemplate(QStringLiteral("Interviews"));
    VLEditTemplatePanel *panel = pane()->editTemplatePanel();
    // The sheet is opened straight on the panel with a window of the test's own, so that the
    // ending code reaches the callback below.
    QWidget window;
    window.show();
    QList<int> endings;
    QList<VLNotification> changes;
    const auto token = VLNotificationCenter::defaultCenter().addObserver(
        VLItemTemplateDidChangeNotification, edited.get(),
        [&](const VLNotification &notification) { changes.append(notification); });
    panel->showEditTemplateSheetForTemplate(edited, &window, [&](int code) { endings.append(code); });
    ASSERT_TRUE(VLTest::waitUntil([&] { return panel->isVisible(); }));
    // The panel edits a template of its own, which is why the changes made through this reference
    // can be refused without touching the edited one.
    VLTemplate &working = *panel->templateController()->itemTemplate();
    ASSERT_NE(&working, edited.get());

    // A podcast author too long for the directory: the pane's error blocks the save.
    working.setUseiTunesExtension(true);
    working.setITunesDefaultValues({{QStringLiteral("author"), QString(256, u'a')}});
    VLScriptedAlerts alerts(0);
    panel->save();
    // Cleared again, or this error would go on blocking the saves that are meant to fail on the
    // name.
    working.setITunesDefaultValues({});

    const struct
    {
        QString name;
        QString refusal;
        QString informative;
    } names[] = {
        {QString(), QStringLiteral("The template has no name."),
         QStringLiteral("Enter a name for the template and try again.")},
        {QStringLiteral("Interviews"),
         QStringLiteral("A template already exists with the name \"Interviews\"."),
         QStringLiteral("Enter another name for this template and try again.")},
    };
    // A refusal leaves the sheet open, so both names can be tried in the same session.
    for (const auto &check : names) {
        working.setName(check.name);
        panel->save();
    }
    ASSERT_EQ(alerts.alerts.size(), 3);
    EXPECT_EQ(alerts.alerts[0].messageText,
              QStringLiteral("The template cannot be saved because it has errors."));
    EXPECT_EQ(alerts.alerts[0].informativeText,
              QStringLiteral("To review the errors, click the warning triangle shown next to the fields."));
    // Alert 0 belongs to the author error, so the name refusals are found one place further on.
    for (int index = 0; index < 2; ++index) {
        EXPECT_EQ(alerts.alerts[index + 1].messageText, names[index].refusal);
        EXPECT_EQ(alerts.alerts[index + 1].informativeText, names[index].informative);
    }
    EXPECT_TRUE(panel->isVisible());
    // A refused save must neither call the ending handler nor announce a change, and the original
    // keeps its name.
    EXPECT_TRUE(endings.isEmpty());
    EXPECT_TRUE(changes.isEmpty());
    EXPECT_EQ(edited->name(), QStringLiteral("Reviews"));

    // The same name in other letters is another name; the template takes the edits and the sheet ends with 1.
    working.setName(QStringLiteral("interviews"));
    panel->save();
    // The handler writes to a local list, so it must be gone before the test returns. The second
    // save below is therefore not recorded.
    VLNotificationCenter::defaultCenter().removeObserver(token);
    EXPECT_EQ(alerts.alerts.size(), 3);
    EXPECT_EQ(endings, QList<int>{1});
    EXPECT_EQ(edited->name(), QStringLiteral("interviews"));
    ASSERT_EQ(changes.size(), 1);
    EXPECT_TRUE(changes[0].userInfo.contains(VLEditor));
    EXPECT_FALSE(panel->isVisible());

    // A template keeps its own name.
    panel->showEditTemplateSheetForTemplate(edited, &window, [&](int code) { endings.append(code); });
    ASSERT_TRUE(VLTest::waitUntil([&] { return panel->isVisible(); }));
    panel->save();
    EXPECT_EQ(endings, QList<int>({1, 1}));
    EXPECT_EQ(alerts.alerts.size(), 3);
}
