/*
 * Exercises template editing from single panes up to the item editor. A pane edits a working copy
 * held by VLItemTemplateController, VLEditTemplateController commits that copy to the feed and
 * posts a notification, and open editors and template views react to it unless the notification
 * names them as its source. The tests drive this path with real clicks and keys or with
 * hand-posted notifications, then compare the working copy, the original template, the feed and
 * the widgets. Questions to the user are answered by button index, and nothing may change before
 * the answer.
 */
#include "VLItemEditorTestFixture.h"

#include "VLPendingSheets.h"
#include "VLTestSupport.h"
#include "controls/VLSidebarInfoCell.h"
#include "editors/VLConfigurableView.h"
#include "editors/VLEditTemplateController.h"
#include "editors/VLExpandableView.h"
#include "editors/VLItemTemplateController.h"
#include "editors/VLTemplateHeaderView.h"
#include "editors/VLTemplateObjectController.h"
#include "editors/VLTemplateView.h"
#include "editors/VLTemplateViewController.h"
#include "editors/VLTemplateViewControllerDelegate.h"
#include "model/VLFeed.h"
#include "model/VLFeedAttributes.h"
#include "model/VLLibrary.h"
#include "model/VLTemplate.h"
#include "platform/VLNotificationCenter.h"
#include "platform/VLUndoManager.h"
#include "weblogs/VLWeblog.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QTest>

namespace {

class VLTemplateModeTests : public VLItemEditorTestFixture
{
protected:
    // The recording lambdas capture this fixture, so their observers must leave the shared
    // notification center before the fixture goes, or a later post would call into a dead object.
    void TearDown() override
    {
        for (VLNotificationCenter::Token token : m_templateObservers)
            VLNotificationCenter::defaultCenter().removeObserver(token);
        VLItemEditorTestFixture::TearDown();
    }

    // The row switch of the pane's form.
    static QCheckBox *rowSwitch(VLTemplateViewController &pane, const QString &row)
    {
        // The switches carry the row's key as their object name, the same key that
        // itemViewSettings() uses. An unknown key gives null, which some callers assert on before
        // clicking.
        return pane.view()->findChild<QCheckBox *>(row);
    }

    static QStringList listedNames(const VLItemTemplateController &controller)
    {
        // Reads the names through the table's model, so the result is what the list offers in row
        // order, which can be fewer than templateControllers() holds.
        QStringList names;
        const QAbstractItemModel *model = controller.extensionsTable()->model();
        for (int row = 0; row < model->rowCount(); ++row)
            names.append(model->index(row, 0).data().toString());
        return names;
    }

    // The feed's own template (type 0) showing the rows given, and none of the optional ones.
    std::shared_ptr<VLTemplate> giveFeedOwnTemplate()
    {
        // Works on a copy, so that hiding the author row leaves the library's default template as
        // it was.
        std::shared_ptr<VLTemplate> own = m_library->defaultTemplate()->copy();
        own->setTemplateType(VLTemplate::FeedTemplateType);
        QVariantMap rows = own->itemViewSettings();
        // The author row starts hidden so that a test can switch it on and tell from that one row
        // whether a change has arrived.
        rows.insert(QStringLiteral("author"), false);
        own->setItemViewSettings(rows);
        m_feed->feedAttributes()->setItemTemplate(own);
        return own;
    }

    // Changes the template silently: no notification is posted, so a test can change first and
    // then choose whom the notification names as its source.
    static void showRow(VLTemplate &itemTemplate, const QString &row, bool shown)
    {
        QVariantMap rows = itemTemplate.itemViewSettings();
        rows.insert(row, shown);
        itemTemplate.setItemViewSettings(rows);
    }

    static bool showsRow(VLItemEditController &editor, const QString &row)
    {
        // Asks for the views laid out now, not for the template's setting, so it shows whether the
        // editor has really taken over a change.
        return editor.configurableView()->visibleViews().contains(editor.itemViewForIdentifier(row));
    }

    // A saved custom template of the library, a copy of the Default one.
    std::shared_ptr<VLTemplate> addSavedTemplate(const QString &name)
    {
        auto saved = m_library->defaultTemplate()->copy();
        saved->setName(name);
        saved->setTemplateType(VLTemplate::CustomTemplateType);
        // The copy has the same settings as the default template and differs in name and type, so
        // popups and lists can tell it apart by name.
        m_library->addTemplate(saved);
        return saved;
    }

    void recordTemplateChanges()
    {
        // The null object means a change of any template is recorded, which the commit test needs
        // because the sender switches from the default template to the feed's own. Call this
        // before the action under test; earlier posts are not caught up.
        m_templateObservers.append(VLNotificationCenter::defaultCenter().addObserver(
            VLItemTemplateDidChangeNotification, nullptr,
            [this](const VLNotification &notification) { m_changes.append(notification); }));
    }

    QList<VLNotificationCenter::Token> m_templateObservers;
    QList<VLNotification> m_changes;
};

TEST_F(VLTemplateModeTests, SixPanesInOrderWithTheWordPressPaneOnlyForWordPressFeeds)
{
    VLItemTemplateController controller;
    controller.setItem(feedItem(QStringLiteral("one")));
    controller.setItemTemplate(m_library->defaultTemplate());

    // The panes with an empty key path are the two whose extension cannot be switched, so the
    // header's check box has to be hidden for them.
    const struct
    {
        QString identifier, name, icon, keyPath;
        bool canEnable;
    } panes[] = {
        {"VLItemTemplateViewController", "Standard RSS", "StandardRSS", "", false},
        {"VLiTunesTemplateViewController", "Apple Podcasts", "iTunesPodcast", "useiTunesExtension", true},
        {"VLSparkleTemplateViewController", "Sparkle Appcasting", "Sparkle", "useSparkleExtension", true},
        {"VLDublinCoreTemplateViewController", "Dublin Core", "DublinCore", "useDublinCoreExtension", true},
        {"VLMediaTemplateViewController", "Media RSS", "MediaRSS", "useMediaExtension", true},
        {"VLWordPressTemplateViewController", "WordPress", "WordPress", "", false},
    };
    // Asserted, not just expected, because the loop below indexes six entries.
    ASSERT_EQ(controller.templateControllers().size(), 6);
    EXPECT_EQ(controller.currentTemplateController(), controller.templateControllers().first());
    for (int index = 0; index < 6; ++index) {
        VLTemplateViewController *pane = controller.templateControllers().at(index);
        EXPECT_EQ(pane->identifier(), panes[index].identifier);
        EXPECT_EQ(pane->displayName(), panes[index].name);
        EXPECT_EQ(pane->iconImageName(), panes[index].icon);
        EXPECT_FALSE(pane->iconImage().isNull());
        EXPECT_EQ(pane->useExtensionKeyPath(), panes[index].keyPath);
        ASSERT_TRUE(controller.setCurrentTemplateController(pane));
        EXPECT_EQ(controller.canEnableSelectedExtension(), panes[index].canEnable)
            << panes[index].name.toStdString();
        // Uses isHidden() because this view is never shown: isVisible() would be false for every
        // pane, whatever the controller had set.
        EXPECT_EQ(!controller.templateHeaderView()->checkbox()->isHidden(), panes[index].canEnable);
        EXPECT_EQ(controller.templateView()->moduleView(), pane->view());
    }
    // The loop ends on the WordPress pane, which the list does not offer for this feed, so the
    // first pane is selected again before the list is read.
    controller.setCurrentTemplateController(controller.templateControllers().first());

    EXPECT_EQ(listedNames(controller), (QStringList{"Standard RSS", "Apple Podcasts", "Sparkle Appcasting",
                                                    "Dublin Core", "Media RSS"}));
    // Only the feed's weblog changes here and no call is made on the controller, so the list has
    // to follow the feed by itself. Software 1 brings the sixth row, and 2 takes it away again.
    m_feed->feedAttributes()->setWeblog(VLLibraryObject::initWithPropertyListRepresentation<VLWeblog>(
        {{QStringLiteral("weblogSoftware"), 1}}));
    EXPECT_EQ(listedNames(controller).size(), 6);
    EXPECT_EQ(listedNames(controller).last(), QStringLiteral("WordPress"));
    m_feed->feedAttributes()->setWeblog(VLLibraryObject::initWithPropertyListRepresentation<VLWeblog>(
        {{QStringLiteral("weblogSoftware"), 2}}));
    EXPECT_EQ(listedNames(controller).size(), 5);
}

TEST_F(VLTemplateModeTests, ClickingAPaneRowShowsItUnderItsHeader)
{
    VLItemTemplateController controller;
    controller.setItem(feedItem(QStringLiteral("one")));
    controller.setItemTemplate(m_library->defaultTemplate());
    // The view gets a size and is shown so that the table lays out its rows; the click below is
    // aimed at the middle of a row's rectangle.
    controller.view()->resize(700, 420);
    controller.view()->show();
    QListView *table = controller.extensionsTable();
    // Row 4 is Media RSS, counting from Standard RSS at 0. WordPress would come after it, so its
    // absence does not shift this index.
    const QModelIndex media = table->model()->index(4, 0);
    // The click goes to the viewport because that is the widget of an item view that receives
    // mouse events, and visualRect() is given in its coordinates.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(media).center());
    EXPECT_EQ(controller.currentTemplateController()->displayName(), QStringLiteral("Media RSS"));
    EXPECT_EQ(controller.templateHeaderView()->checkbox()->text(),
              QStringLiteral("Use Media RSS Extensions"));
    EXPECT_EQ(controller.templateHeaderView()->titleField()->text(), QStringLiteral("Media RSS Fields"));
    EXPECT_FALSE(media.data(VLSidebarInfoCell::ShowErrorButtonRole).toBool());

    // The header's box switches the pane's extension in the working copy only.
    const bool before = controller.currentTemplate()->useMediaExtension();
    QTest::mouseClick(controller.templateHeaderView()->checkbox(), Qt::LeftButton);
    EXPECT_EQ(controller.currentTemplate()->useMediaExtension(), !before);
    EXPECT_EQ(m_library->defaultTemplate()->useMediaExtension(), before);
    EXPECT_TRUE(controller.hasUnsavedChanges());
}

namespace {

// A pane whose fields hold a value it cannot take yet: it refuses to commit.
class VLRefusingTemplatePane : public VLTemplateViewController
{
public:
    bool commitEditing() override { return false; }
    // The header builds its title from this name, so the test can recognise the pane by the title
    // Refusing Fields.
    QString displayName() const override { return QStringLiteral("Refusing"); }
    QString iconImageName() const override { return {}; }
    QString identifier() const override { return QStringLiteral("VLRefusingTemplatePane"); }
    VLTemplate::Dictionary viewSettingsDictionary() const override { return {}; }
    std::vector<DefaultValueField> defaultValueFields() const override { return {}; }
};

} // namespace

TEST_F(VLTemplateModeTests, APaneThatWillNotCommitKeepsItsPlace)
{
    // Made first, so it outlives the controller that points at it.
    VLRefusingTemplatePane refusing;
    VLItemTemplateController controller;
    controller.setItem(feedItem(QStringLiteral("one")));
    controller.setItemTemplate(m_library->defaultTemplate());
    controller.view()->resize(700, 420);
    controller.view()->show();
    // This pane is not one of the controller's own, so the test hands it the working copy itself
    // before it is selected.
    refusing.setCurrentTemplate(controller.currentTemplate());
    // Leaving the first pane works because that one commits; only the way out of the refusing pane
    // is blocked.
    ASSERT_TRUE(controller.setCurrentTemplateController(&refusing));

    VLTemplateViewController *other = controller.templateControllers().at(1);
    EXPECT_FALSE(controller.setCurrentTemplateController(other));
    EXPECT_EQ(controller.currentTemplateController(), &refusing);
    // A click on another row is refused the same way.
    QListView *table = controller.extensionsTable();
    const QModelIndex media = table->model()->index(4, 0);
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(media).center());
    // Both ways of switching must leave the same state: the pane stays current and the header
    // still names it, although the click landed on another row.
    EXPECT_EQ(controller.currentTemplateController(), &refusing);
    EXPECT_EQ(controller.templateHeaderView()->titleField()->text(), QStringLiteral("Refusing Fields"));
}

TEST_F(VLTemplateModeTests, TheFirstChangeMakesACustomTemplateOnlyWhenAsked)
{
    for (const bool createCustom : {true, false}) {
        // A new controller for each round, since the first change has already turned the earlier
        // working copy into its final form. The flag is set before the template is loaded and
        // edited.
        VLItemTemplateController controller;
        controller.setCreateCustomTemplates(createCustom);
        const std::shared_ptr<VLTemplate> podcast =
            m_library->templateWithIdentifier(VLiTunesPodcastingTemplate);
        ASSERT_TRUE(podcast);
        const QString name = podcast->name();
        controller.setItemTemplate(podcast);
        EXPECT_FALSE(controller.hasUnsavedChanges());
        QCheckBox *author = rowSwitch(*controller.currentTemplateController(), QStringLiteral("author"));
        ASSERT_TRUE(author);
        author->click();
        // Read after the click, when the change has been applied to the working copy.
        const VLTemplate &working = *controller.itemTemplate();
        EXPECT_TRUE(controller.hasUnsavedChanges());
        // With the flag the copy becomes a feed template: name Custom, type 0, no identifier.
        // Without it the copy keeps the name, the type 2 and the identifier of the podcast
        // template, and only its settings differ.
        EXPECT_EQ(working.name(), createCustom ? QStringLiteral("Custom") : name);
        EXPECT_EQ(working.templateType(), createCustom ? 0 : 2);
        EXPECT_EQ(working.identifier().isEmpty(), createCustom);
        EXPECT_EQ(podcast->name(), name) << "the template being edited is not touched";
        EXPECT_NE(working.itemViewSettings(), podcast->itemViewSettings());
        EXPECT_TRUE(controller.commitEditing());
    }
}

TEST_F(VLTemplateModeTests, ResetAsksAndRestoresTheTemplateBeingEdited)
{
    VLItemTemplateController controller;
    const std::shared_ptr<VLTemplate> podcast = m_library->templateWithIdentifier(VLiTunesPodcastingTemplate);
    controller.setItemTemplate(podcast);
    rowSwitch(*controller.currentTemplateController(), QStringLiteral("author"))->click();

    // The answer is the index of the button in Reset, Cancel. With 1 the question is asked but the
    // edit stays; the second round answers 0 and drops it.
    alerts.answer = 1;
    controller.reset();
    ASSERT_EQ(alerts.alerts.size(), 1);
    EXPECT_EQ(alerts.alerts.first().messageText,
              QStringLiteral("Are you sure you want to reset the template to the default values?"));
    EXPECT_EQ(alerts.alerts.first().informativeText,
              QStringLiteral("All custom field settings and values will be lost."));
    EXPECT_EQ(alerts.alerts.first().buttonTitles, (QStringList{"Reset", "Cancel"}));
    EXPECT_TRUE(controller.hasUnsavedChanges());

    alerts.answer = 0;
    controller.reset();
    EXPECT_FALSE(controller.hasUnsavedChanges());
    EXPECT_TRUE(controller.itemTemplate()->isEqualToTemplate(*podcast));
    // Equal in content but still a separate object: after a reset, further edits must go to a new
    // working copy and not into the library's template.
    EXPECT_NE(controller.itemTemplate(), podcast);
    EXPECT_EQ(rowSwitch(*controller.currentTemplateController(), QStringLiteral("author"))->isChecked(),
              podcast->itemViewSettings().value(QStringLiteral("author")).toBool())
        << "the form shows the restored copy";
}

TEST_F(VLTemplateModeTests, AChangeElsewhereReachesTheWorkingCopyUnlessItCameFromThisView)
{
    VLItemTemplateController controller;
    const std::shared_ptr<VLTemplate> own = giveFeedOwnTemplate();
    controller.setItemTemplate(own);
    // The original changes behind the controller's back, so the working copy still hides the
    // author row until a notification is accepted.
    showRow(*own, QStringLiteral("author"), true);
    // The source is compared by address, so the pointer under VLEditor has to be the controller's
    // own. Naming it makes the controller ignore its own echo and keep the working copy unchanged.
    VLNotificationCenter::defaultCenter().postNotification(
        VLItemTemplateDidChangeNotification, own.get(),
        {{VLEditor, QVariant::fromValue(static_cast<void *>(&controller))}});
    EXPECT_FALSE(controller.itemTemplate()->itemViewSettings().value(QStringLiteral("author")).toBool());
    // Only the address of this variable matters. It stands for some other editor, so the same
    // notification is now accepted and both the copy and the form take the new value.
    int otherEditor = 0;
    VLNotificationCenter::defaultCenter().postNotification(
        VLItemTemplateDidChangeNotification, own.get(),
        {{VLEditor, QVariant::fromValue(static_cast<void *>(&otherEditor))}});
    EXPECT_TRUE(controller.itemTemplate()->itemViewSettings().value(QStringLiteral("author")).toBool());
    EXPECT_TRUE(rowSwitch(*controller.currentTemplateController(), QStringLiteral("author"))->isChecked());

    // A deleted template gives way to the library's default one; the working copy stays.
    VLNotificationCenter::defaultCenter().postNotification(VLItemTemplateDeletedNotification, own.get());
    EXPECT_EQ(controller.originalTemplate(), m_library->defaultTemplate());
    EXPECT_TRUE(controller.itemTemplate()->itemViewSettings().value(QStringLiteral("author")).toBool());
}

TEST_F(VLTemplateModeTests, CommittingGivesTheFeedItsOwnTemplateAndAnnouncesIt)
{
    recordTemplateChanges();
    VLEditTemplateController editing;
    // A plain object is enough as delegate, because the test only checks that its address arrives
    // under VLDelegate.
    QObject editor;
    editing.setDelegate(&editor);
    ASSERT_FALSE(m_feed->feedAttributes()->itemTemplate());
    editing.showTemplateForItem(feedItem(QStringLiteral("one")));
    EXPECT_EQ(editing.selectedTemplate(), m_library->defaultTemplate());

    // Unchanged: the feed goes on following the default template.
    ASSERT_TRUE(editing.commitEditing());
    EXPECT_FALSE(m_feed->feedAttributes()->itemTemplate());
    // A commit without changes still announces itself once, with the default template as the
    // object, because that is the template in force for the feed.
    ASSERT_EQ(m_changes.size(), 1);
    EXPECT_EQ(m_changes.last().object, m_library->defaultTemplate().get());
    EXPECT_EQ(m_changes.last().userInfo.value(VLEditor).value<void *>(), static_cast<void *>(&editing));
    EXPECT_EQ(m_changes.last().userInfo.value(VLDelegate).value<void *>(), static_cast<void *>(&editor));

    // The reference stays in use for the second edit below, after the template has been shown
    // again.
    VLItemTemplateController &view = *editing.templateController();
    rowSwitch(*view.currentTemplateController(), QStringLiteral("author"))->click();
    EXPECT_TRUE(editing.hasUnsavedChanges());
    ASSERT_TRUE(editing.commitEditing());
    const std::shared_ptr<VLTemplate> own = m_feed->feedAttributes()->itemTemplate();
    ASSERT_TRUE(own);
    EXPECT_EQ(own->templateType(), VLTemplate::FeedTemplateType);
    EXPECT_EQ(own->name(), QStringLiteral("Custom"));
    // The notification now carries the feed's new template. Observers compare this pointer with
    // the template they use, so it must be the object stored in the feed and not the working copy.
    EXPECT_EQ(m_changes.last().object, own.get());
    EXPECT_FALSE(m_library->defaultTemplate()->isEqualToTemplate(*own));

    // A feed with its own template keeps that object and takes the new settings.
    editing.showTemplateForItem(feedItem(QStringLiteral("one")));
    rowSwitch(*view.currentTemplateController(), QStringLiteral("comments"))->click();
    ASSERT_TRUE(editing.commitEditing());
    // The same pointer as before: settings are copied into the existing template, so whoever holds
    // it sees the new values without fetching it again.
    EXPECT_EQ(m_feed->feedAttributes()->itemTemplate(), own);
    EXPECT_TRUE(own->isEqualToTemplate(*view.itemTemplate()));
}

TEST_F(VLTemplateModeTests, AnInvalidTemplateIsRefusedWithItsPaneMarkedAndRevertDropsTheEdits)
{
    VLItemEditController *editor = openEditor(feedItem(QStringLiteral("one")));
    VLEditTemplateController &editing = *editor->editTemplateController();
    editing.showTemplateForItem(editor->item());
    VLItemTemplateController &view = *editing.templateController();
    auto *author = view.currentTemplateController()->view()->findChild<QLineEdit *>(
        QStringLiteral("itemDefaultValues.author"));
    ASSERT_TRUE(author);
    // Typed key by key, because setText() does not emit textEdited() and so would not look like
    // input from the user.
    QTest::keyClicks(author, QStringLiteral("Nobody"));
    // The working copy takes the text at once although it is not a valid author. The error shows
    // as a mark on the pane's row, and the refusal comes only with the commit.
    EXPECT_EQ(view.itemTemplate()->itemDefaultValues().value(QStringLiteral("author")),
              QStringLiteral("Nobody"));
    EXPECT_TRUE(
        view.extensionsTable()->model()->index(0, 0).data(VLSidebarInfoCell::ShowErrorButtonRole).toBool());

    editor->setSelectedView(VLItemEditController::TemplateMode);
    // Returns false straight away while the question is still pending, so neither the feed nor the
    // item may have been touched at this point.
    EXPECT_FALSE(editor->commitEditing());
    EXPECT_FALSE(m_feed->feedAttributes()->itemTemplate()) << "the feed keeps what it had";
    EXPECT_TRUE(editor->item()->author().isNull()) << "no defaults from a refused template";
    ASSERT_EQ(sheets.pending.size(), 1);
    EXPECT_EQ(sheets.pending.first().alert.messageText,
              QStringLiteral("The template cannot be saved because it has errors."));
    EXPECT_EQ(sheets.pending.first().alert.buttonTitles, (QStringList{"Edit", "Revert"}));
    EXPECT_EQ(sheets.pending.first().window, editor->window());
    // Button 1 is Revert. It removes the typed author from the working copy, empties the field and
    // clears the mark on the row, after which the same commit succeeds.
    sheets.answer(1);
    EXPECT_FALSE(view.itemTemplate()->itemDefaultValues().contains(QStringLiteral("author")));
    EXPECT_TRUE(author->text().isEmpty());
    EXPECT_FALSE(
        view.extensionsTable()->model()->index(0, 0).data(VLSidebarInfoCell::ShowErrorButtonRole).toBool());
    EXPECT_TRUE(editor->commitEditing());
}

TEST_F(VLTemplateModeTests, TheStandardPaneChecksAuthorPermaLinkAndEnclosureType)
{
    VLItemTemplateController controller;
    controller.setItemTemplate(m_library->defaultTemplate());
    VLTemplateViewController &standard = *controller.templateControllers().first();
    // The expected keys stand in alphabetical order, enclosureType before guid, because they are
    // compared as a list. An author may be empty, but @example.com has nothing before the sign. A
    // type needs exactly two parts, so audio, audio/ and a/b/c fail. The guid must be a URL only
    // while isPermaLink is true: item-1 fails with true and passes with false.
    const struct
    {
        QVariantMap item, enclosure;
        QStringList errorKeys;
    } cases[] = {
        {{{"author", "someone@example.com (Someone)"}}, {{"type", "audio/mpeg"}}, {}},
        {{{"author", "@example.com"}}, {}, {"author"}},
        {{{"author", ""}}, {{"type", "audio/"}}, {"enclosureType"}},
        {{{"isPermaLink", true}, {"guid", "https://example.com/1"}}, {{"type", "a/b/c"}}, {"enclosureType"}},
        {{{"isPermaLink", true}, {"guid", "item-1"}}, {{"type", "audio"}}, {"enclosureType", "guid"}},
        {{{"isPermaLink", false}, {"guid", "item-1"}}, {}, {}},
    };
    for (const auto &check : cases) {
        // Both maps are set for each case, so no value of the case before can leak into the
        // result.
        controller.itemTemplate()->setItemDefaultValues(check.item);
        controller.itemTemplate()->setEnclosureDefaultValues(check.enclosure);
        EXPECT_EQ(standard.validateTemplate(), check.errorKeys.isEmpty());
        EXPECT_EQ(standard.templateErrors().keys(), check.errorKeys);
    }
    // Passes because the last case of the table left valid values in the working copy.
    EXPECT_TRUE(controller.commitEditing());
    controller.itemTemplate()->setItemDefaultValues({{"author", "Nobody"}});
    EXPECT_FALSE(controller.commitEditing()) << "every pane validates; the standard one fails";
}

TEST_F(VLTemplateModeTests, ThePodcastPaneChecksLengthsKeywordsAndArtworkWhileTheExtensionIsUsed)
{
    VLItemTemplateController controller;
    controller.setItemTemplate(m_library->defaultTemplate());
    VLTemplateViewController &podcast = *controller.templateControllers().at(1);
    // Guards the index above: were the panes reordered, the cases below would test the wrong one.
    ASSERT_EQ(podcast.identifier(), u"VLiTunesTemplateViewController"_qs);
    // Five characters repeated 60 times make 300, which is too long and has no comma. The case
    // expects the comma message, so that check has to come before the one for length.
    const QString words300 = QString(u"word "_qs).repeated(60);
    // The parts are 20, 232 and 4 characters, together 256 and so one over the limit. The address
    // also ends in .gif, yet the expected text speaks of length, so length is checked before the
    // image type.
    const QString longArtwork = u"https://example.com/"_qs + QString(232, u'a') + u".gif"_qs;
    ASSERT_EQ(longArtwork.size(), 256);
    // The limit of 255 is inclusive: an author of 255 characters passes and one of 256 fails. Two
    // keywords without a comma pass, three fail, and a single comma is enough for one, two three.
    // The image ending is matched without regard to letter case, as a.JPG shows.
    const struct
    {
        QVariantMap values;
        QStringList errorKeys;
        QString keywordsReason;
        QString imageDescription;
    } cases[] = {
        {{{"author", QString(255, u'a')}, {"keywords", "one two"}, {"imageURL", "https://example.com/a.JPG"}},
         {},
         {},
         {}},
        {{{"author", QString(256, u'a')}}, {"author"}, {}, {}},
        {{{"keywords", "one two three"}}, {"keywords"}, u"Use commas to separate keywords."_qs, {}},
        {{{"keywords", "one, two three"}}, {}, {}, {}},
        {{{"keywords", words300}}, {"keywords"}, u"Use commas to separate keywords."_qs, {}},
        {{{"keywords", QString(256, u'k')}},
         {"keywords"},
         u"The Podcast Keywords field can contain a maximum of 255 characters but the current length of this "
         "field is 256 characters."_qs,
         {}},
        {{{"imageURL", "https://example.com/cover.gif"}},
         {"imageURL"},
         {},
         u"Podcast Image is not a JPEG or PNG image."_qs},
        {{{"imageURL", longArtwork}}, {"imageURL"}, {}, u"Podcast Artwork URL is too long."_qs},
    };
    // The pane checks its values only while the extension is in use, so without this line the
    // failing cases would pass.
    controller.itemTemplate()->setUseiTunesExtension(true);
    for (const auto &check : cases) {
        controller.itemTemplate()->setITunesDefaultValues(check.values);
        EXPECT_EQ(podcast.validateTemplate(), check.errorKeys.isEmpty());
        EXPECT_EQ(podcast.templateErrors().keys(), check.errorKeys);
        // An empty reason in the table means that the text is not checked, not that it is expected
        // to be empty.
        if (!check.keywordsReason.isEmpty()) {
            EXPECT_EQ(
                VLValidation::errorForKey(podcast.templateErrors(), u"keywords"_qs).localizedFailureReason(),
                check.keywordsReason);
        }
        if (!check.imageDescription.isEmpty()) {
            const VLError error = VLValidation::errorForKey(podcast.templateErrors(), u"imageURL"_qs);
            EXPECT_EQ(error.localizedDescription(), check.imageDescription);
            EXPECT_EQ(error.domain(), u"iTunes"_qs);
            EXPECT_EQ(error.code(), 10001);
        }
    }
    // With the extension off, an author of 300 characters is no error, and the errors left by the
    // last case must be gone as well.
    controller.itemTemplate()->setUseiTunesExtension(false);
    controller.itemTemplate()->setITunesDefaultValues({{"author", QString(300, u'a')}});
    EXPECT_TRUE(podcast.validateTemplate());
    EXPECT_TRUE(podcast.templateErrors().isEmpty());
}

TEST(VLTemplatesPopupEntriesTest, CustomDefaultSortedSavedTemplatesAndTheCommand)
{
    using Entry = VLTemplatesPopupEntry;
    // Templates are equal by their settings: each gets a different one.
    int made = 0;
    const auto named = [&made](const QString &name, qint32 type) {
        auto itemTemplate = VLTemplate::globalCustomTemplate();
        itemTemplate->setName(name);
        itemTemplate->setTemplateType(type);
        itemTemplate->setItemDefaultValues({{u"title"_qs, QString::number(++made)}});
        return itemTemplate;
    };
    const auto defaultTemplate = named(u"Default"_qs, VLTemplate::DefaultTemplateType);
    const auto zebra = named(u"zebra"_qs, VLTemplate::CustomTemplateType);
    const auto unnamedA = named(QString(), VLTemplate::CustomTemplateType);
    const auto apple = named(u"Apple"_qs, VLTemplate::StandardTemplateType);
    const auto unnamedB = named(QString(), VLTemplate::CustomTemplateType);
    // A change of type does not affect equality, so this copy still equals zebra. That is why
    // zebra is marked as well as Custom in the first list.
    auto own = zebra->copy();
    own->setTemplateType(VLTemplate::FeedTemplateType);
    // Turns the entries into readable text: a dash for a separator and a trailing star for an
    // entry that is switched on.
    const auto describe = [](const QList<Entry> &entries) {
        QStringList shown;
        for (const Entry &entry : entries)
            shown.append(entry.kind == Entry::Separator ? u"-"_qs
                                                        : entry.title + (entry.isOn ? u"*"_qs : u""_qs));
        return shown;
    };
    const QList<std::shared_ptr<VLTemplate>> all{defaultTemplate, zebra, unnamedA, apple, unnamedB};

    // The input order is zebra, unnamed, Apple, unnamed. Saved templates are sorted by name
    // without letter case and not grouped by type, so the unnamed ones come first and Apple, a
    // standard template, stands among the custom ones.
    EXPECT_EQ(
        describe(Entry::entries(own, defaultTemplate, all)),
        (QStringList{u"Custom*"_qs, u"-"_qs, u"Default"_qs, u"-"_qs, u"Untitled Template 1"_qs,
                     u"Untitled Template 2"_qs, u"Apple"_qs, u"zebra*"_qs, u"-"_qs, u"Edit Templates..."_qs}))
        << "the feed's copy of zebra equals it";
    // Apple is not a feed's own template, so the leading Custom entry and its separator are gone
    // and only Apple is marked.
    const QList<Entry> forApple = Entry::entries(apple, defaultTemplate, all);
    EXPECT_EQ(describe(forApple),
              (QStringList{u"Default"_qs, u"-"_qs, u"Untitled Template 1"_qs, u"Untitled Template 2"_qs,
                           u"Apple*"_qs, u"zebra"_qs, u"-"_qs, u"Edit Templates..."_qs}));
    // Index 2 follows Default and the separator. Unnamed templates are numbered in their order in
    // the list, so Untitled Template 1 has to lead to unnamedA.
    EXPECT_EQ(forApple.at(2).itemTemplate, unnamedA);
    EXPECT_EQ(forApple.last().kind, Entry::EditTemplates);
    // With no saved templates their whole section drops out, leaving one separator and not two in
    // a row.
    EXPECT_EQ(describe(Entry::entries(defaultTemplate, defaultTemplate, {defaultTemplate})),
              (QStringList{u"Default*"_qs, u"-"_qs, u"Edit Templates..."_qs}));
}

TEST_F(VLTemplateModeTests, ThePopupFollowsTheChoiceRevertAndEditTemplates)
{
    // Added before the controller exists, so the popup has the entry when it is first filled.
    const std::shared_ptr<VLTemplate> saved = addSavedTemplate(u"Interviews"_qs);
    VLEditTemplateController editing;
    editing.showTemplateForItem(feedItem(QStringLiteral("one")));
    QComboBox *popup = editing.templatesPopup();
    EXPECT_EQ(popup->currentText(), m_library->defaultTemplate()->name());

    const int interviews = popup->findText(u"Interviews"_qs);
    ASSERT_GE(interviews, 0);
    // Qt emits activated() only when the user picks an entry. The test therefore sets the index
    // and emits the signal itself, which together look like a choice in the open list.
    popup->setCurrentIndex(interviews);
    emit popup->activated(interviews);
    EXPECT_EQ(editing.selectedTemplate(), saved);
    EXPECT_FALSE(m_feed->feedAttributes()->itemTemplate()) << "the feed changes only when the mode ends";

    VLPendingSheets sheets;
    editing.revert();
    ASSERT_EQ(sheets.pending.size(), 1);
    EXPECT_EQ(sheets.asked.first().messageText,
              u"Are you sure you want to revert the changes made to the template?"_qs);
    EXPECT_EQ(sheets.asked.first().informativeText, u"This cannot be undone."_qs);
    EXPECT_EQ(sheets.asked.first().buttonTitles, (QStringList{u"Revert"_qs, u"Cancel"_qs}));
    EXPECT_EQ(editing.selectedTemplate(), saved) << "nothing before the answer";
    // Button 0 is Revert. The feed never got a template of its own, so the selection goes back to
    // the library's default and drops Interviews.
    sheets.answer(0);
    EXPECT_EQ(editing.selectedTemplate(), m_library->defaultTemplate());
    EXPECT_EQ(popup->currentText(), m_library->defaultTemplate()->name());

    int shown = 0;
    // The handler is shared by all controllers and refers to a local counter. The earlier one is
    // kept and put back at the end, or a later use would reach a variable that no longer exists.
    const auto previous = VLEditTemplateController::setShowTemplatePreferencesHandler([&shown] { ++shown; });
    // The command is the last entry. It runs the handler but is not a template, so the popup must
    // return to the name it showed before.
    const int command = popup->count() - 1;
    EXPECT_EQ(popup->itemText(command), u"Edit Templates..."_qs);
    popup->setCurrentIndex(command);
    emit popup->activated(command);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(popup->currentText(), m_library->defaultTemplate()->name());
    VLEditTemplateController::setShowTemplatePreferencesHandler(previous);
}

TEST_F(VLTemplateModeTests, TheControllersOutliveTheWindowThatShowedThem)
{
    auto editing = std::make_unique<VLEditTemplateController>();
    editing->showTemplateForItem(feedItem(QStringLiteral("one")));
    auto window = std::make_unique<QWidget>();
    // The window now owns the view and deletes it with itself, while the controllers live on.
    editing->view()->setParent(window.get());
    window.reset();
    // A null view shows that the controller noticed the deletion and did not keep a dangling
    // pointer.
    EXPECT_FALSE(editing->view());
    // Changing the weblog makes the pane list update, which must work although its widgets are
    // gone. Switching panes and committing below test the same for the other paths.
    m_feed->feedAttributes()->setWeblog(VLLibraryObject::initWithPropertyListRepresentation<VLWeblog>(
        {{QStringLiteral("weblogSoftware"), 1}}));
    VLItemTemplateController &view = *editing->templateController();
    EXPECT_TRUE(view.setCurrentTemplateController(view.templateControllers().at(1)));
    EXPECT_TRUE(editing->commitEditing());
    // Destroying the controller last checks that it does not delete the view a second time.
    editing.reset();
}

TEST_F(VLTemplateModeTests, LeavingTemplateModeInsertsDefaultsAsOneUndoStep)
{
    const std::shared_ptr<VLTemplate> own = giveFeedOwnTemplate();
    // The item already has the title One, so of these two defaults only the author can be
    // inserted.
    own->setItemDefaultValues({{QStringLiteral("title"), QStringLiteral("Default title")},
                               {QStringLiteral("author"), QStringLiteral("host@example.com")}});
    VLItemEditController *editor = openEditor(feedItem(QStringLiteral("one")));
    // Lets events queued by opening the editor run first, so that they do not count as changes
    // after the number is read.
    QCoreApplication::processEvents();
    const qint64 before = editor->changeCount();
    editor->setSelectedView(VLItemEditController::TemplateMode);
    ASSERT_TRUE(editor->commitEditing());
    EXPECT_EQ(editor->item()->title(), QStringLiteral("One"));
    EXPECT_EQ(editor->item()->author(), QStringLiteral("host@example.com"));
    // The insertion counts as one change and one named undo step, so a single undo takes it back.
    EXPECT_EQ(editor->changeCount(), before + 1);
    EXPECT_EQ(editor->undoManager()->undoActionName(), QStringLiteral("Insert Default Values"));
    EXPECT_TRUE(editor->needsReload()) << "still in Template mode: the rows wait for Edit mode";
    QCoreApplication::processEvents();
    editor->undoManager()->undo();
    // Undo has to bring back the null author and not an empty one. The difference matters, because
    // a null author would be filled again at the next commit while an empty one counts as held.
    EXPECT_TRUE(editor->item()->author().isNull());
    EXPECT_EQ(editor->item()->title(), QStringLiteral("One"));

    // With every default field holding a value there is nothing to insert.
    editor->item()->setAuthor(QStringLiteral(""));
    QCoreApplication::processEvents();
    const qint64 held = editor->changeCount();
    const QString lastStep = editor->undoManager()->undoActionName();
    ASSERT_TRUE(editor->commitEditing());
    // With nothing to insert, neither the change count nor the undo name may move; an empty undo
    // step would otherwise mark the item as edited.
    EXPECT_EQ(editor->changeCount(), held);
    EXPECT_EQ(editor->undoManager()->undoActionName(), lastStep);
    EXPECT_EQ(editor->item()->author(), QStringLiteral(""));
}

TEST_F(VLTemplateModeTests, AnotherEditorsTemplateChangeReloadsTheRowsButThisEditorsOwnDoesNot)
{
    const std::shared_ptr<VLTemplate> own = giveFeedOwnTemplate();
    VLItemEditController *editor = openEditor(feedItem(QStringLiteral("one")));
    QCoreApplication::processEvents();
    // Asserted first, since the rest of the test only means something if the row starts hidden.
    ASSERT_FALSE(showsRow(*editor, QStringLiteral("author")));

    showRow(*own, QStringLiteral("author"), true);
    // The item editor recognises itself under VLDelegate, whereas the template view looks for
    // itself under VLEditor. The row stays hidden although the template already shows it, because
    // the editor skips the reload.
    VLNotificationCenter::defaultCenter().postNotification(
        VLItemTemplateDidChangeNotification, own.get(),
        {{VLDelegate, QVariant::fromValue(static_cast<void *>(editor))}});
    EXPECT_FALSE(showsRow(*editor, QStringLiteral("author")))
        << "this editor's own change is in force already";

    int otherEditor = 0;
    VLNotificationCenter::defaultCenter().postNotification(
        VLItemTemplateDidChangeNotification, own.get(),
        {{VLDelegate, QVariant::fromValue(static_cast<void *>(&otherEditor))}});
    // The rows follow at once, and the editor is also marked as needing a reload.
    EXPECT_TRUE(showsRow(*editor, QStringLiteral("author")));
    EXPECT_TRUE(editor->needsReload());

    // A template the feed does not use changes nothing.
    showRow(*own, QStringLiteral("author"), false);
    const std::shared_ptr<VLTemplate> podcast = m_library->templateWithIdentifier(VLiTunesPodcastingTemplate);
    // The accepted change above left this flag set, so it is cleared to make a new request
    // noticeable.
    editor->setNeedsReload(false);
    VLNotificationCenter::defaultCenter().postNotification(VLItemTemplateDidChangeNotification, podcast.get(),
                                                           {});
    EXPECT_FALSE(editor->needsReload());
    EXPECT_TRUE(showsRow(*editor, QStringLiteral("author")));

    // The template went away: a feed that used it shows the rows again.
    VLNotificationCenter::defaultCenter().postNotification(
        VLItemTemplateDeletedNotification, own.get(),
        {{VLFeeds, QVariantList{QVariant::fromValue(static_cast<void *>(m_feed.get()))}}});
    EXPECT_FALSE(showsRow(*editor, QStringLiteral("author")));
}

// Records what a pane tells its delegate, in order.
class VLRecordingTemplatePaneDelegate : public VLTemplateViewControllerDelegate
{
public:
    void templateViewControllerDidChangeTemplate(VLTemplateViewController &) override
    {
        heard.append("change");
    }
    void templateViewControllerDidValidateTemplate(VLTemplateViewController &, VLTemplate *) override
    {
        heard.append("valid");
    }
    void templateViewControllerDidFailToValidateTemplate(VLTemplateViewController &, VLTemplate *) override
    {
        heard.append("invalid");
    }
    // One list for the three callbacks keeps their order, so a test can check that the change
    // comes before its validation.
    QStringList heard;
};

TEST_F(VLTemplateModeTests, ThePanesControlsReportThroughTheObjectControllerThenTheTemplateIsValidated)
{
    VLItemTemplateController controller;
    controller.setItemTemplate(m_library->defaultTemplate());
    // Without the extension the pane would accept any author, and the failed validation below
    // could not happen.
    controller.itemTemplate()->setUseiTunesExtension(true);
    VLTemplateViewController &podcast = *controller.templateControllers().at(1);
    VLRecordingTemplatePaneDelegate recorder;
    // Takes the place of the controller as the pane's delegate, so the calls are recorded and do
    // not reach it.
    podcast.setDelegate(&recorder);

    // The controller on its own: a change, then the validation, for either report.
    podcast.objectController()->changeValue();
    podcast.objectController()->objectDidEndEditing();
    EXPECT_EQ(recorder.heard, QStringList({"change", "valid", "change", "valid"}));

    // A typed author too long for the feed directory: the change, then the failed validation.
    recorder.heard.clear();
    QLineEdit *author = nullptr;
    // Matches the end of the object name, since the names have a prefix for the group of values,
    // as in itemDefaultValues.author.
    for (QLineEdit *field : podcast.view()->findChildren<QLineEdit *>()) {
        if (field->objectName().endsWith(u".author"_qs))
            author = field;
    }
    ASSERT_NE(author, nullptr);
    author->setFocus();
    // The text is filled to the limit of 255 first, and the single key then makes it 256. Only
    // that key counts as an edit, so exactly one change and one failed validation are heard.
    author->setText(QString(255, u'a'));
    QTest::keyClick(author, Qt::Key_A);
    EXPECT_EQ(recorder.heard, QStringList({"change", "invalid"}));
    EXPECT_EQ(podcast.templateErrors().keys(), QStringList{u"author"_qs});

    // Without a delegate the object controller reports to nobody.
    podcast.objectController()->setDelegate(nullptr);
    recorder.heard.clear();
    podcast.objectController()->changeValue();
    EXPECT_TRUE(recorder.heard.isEmpty());
    podcast.objectController()->setDelegate(&podcast);
    // The recorder is destroyed before the controller and its panes, so the pane must not keep
    // pointing at it.
    podcast.setDelegate(&controller);
}

// Template mode with its pop-up open, saved to build/screenshots/ for a look by eye. On a real X server:
// QT_QPA_PLATFORM=xcb xvfb-run -a build/tests/editors/editors_tests --gtest_filter='*Screenshot*'
TEST_F(VLTemplateModeTests, TemplateModeScreenshot)
{
    // Gives the open list a saved template to show beside the default one and the command.
    addSavedTemplate(u"Interviews"_qs);
    VLEditTemplateController editing;
    editing.showTemplateForItem(feedItem(QStringLiteral("one")));
    QWidget *view = editing.view();
    view->resize(760, 520);
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view));
    QComboBox *popup = editing.templatesPopup();
    popup->showPopup();
    // The open list is a window of its own, so grabbing the view does not include it and it has to
    // be grabbed separately.
    QWidget *list = popup->view()->window();
    ASSERT_TRUE(VLTest::waitUntil([list] { return list->isVisible(); }));
    QTest::qWait(300);

    // The view with the open list drawn where it shows.
    const QPoint listOffset = list->mapToGlobal(QPoint()) - view->mapToGlobal(QPoint());
    // The union covers both rectangles in the view's coordinates. If the list sticks out to the
    // left by 5, the corner lies at x = -5; subtracting it draws the view at 5 and the list at 0,
    // so nothing is cut off.
    const QRect area = QRect(QPoint(), view->size()) | QRect(listOffset, list->size());
    QPixmap picture(area.size());
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.drawPixmap(-area.topLeft(), view->grab());
    painter.drawPixmap(listOffset - area.topLeft(), list->grab());
    // The painter has to finish before the picture it draws on is saved.
    painter.end();
    popup->hidePopup();

    // The macro must expand to a string literal, because QStringLiteral accepts nothing else.
    const QString folder = QStringLiteral(VELMOR_SCREENSHOT_DIR);
    // Creates parent folders as needed and also succeeds when the folder is already there, so the
    // test can be repeated.
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(picture.save(folder + u"/template-mode.png"_qs));
}

} // namespace
