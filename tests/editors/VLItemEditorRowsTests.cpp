/*
 * Checks the rows of the item editor's Edit view: which ones a template shows, how they share the
 * height, and how typed text gets from a field to the item, the undo stack and the draft on disk.
 * A field's text reaches the item on a commit, by the Return key or by commitEditing(), and a
 * value that cannot be accepted stops that commit. Tests that need other rows must change the
 * feed's template before opening the editor. Rows are looked up by identifier, which also works
 * for hidden ones.
 */
#include "VLItemEditorTestFixture.h"

#include "controls/VLAutoCompleteField.h"
#include "editing/ui/VLHTMLTextView.h"
#include "editors/VLConfigurableView.h"
#include "editors/VLEditorFieldView.h"
#include "editors/VLExpandableView.h"
#include "model/VLFeedAttributes.h"
#include "model/VLTemplate.h"
#include "platform/VLUndoManager.h"

#include <QFileInfo>
#include <QTest>

namespace {

// Goes from the identifier to the row and from there to the line edit inside it. Null comes back
// for an unknown row, one of another kind such as the source section, or one that holds no line
// edit.
QLineEdit *fieldOfRow(VLItemEditController &editor, const QString &identifier)
{
    auto *row = qobject_cast<VLEditorFieldView *>(editor.itemViewForIdentifier(identifier));
    return row ? qobject_cast<QLineEdit *>(row->view()) : nullptr;
}

class VLItemEditorRowsTests : public VLItemEditorTestFixture
{
protected:
    // The feed's items use a template of their own that switches the given rows on.
    void useTemplateShowing(const QStringList &identifiers)
    {
        const std::shared_ptr<VLTemplate> itemTemplate = VLTemplate::globalCustomTemplate();
        // Names just the rows to switch on. A map has no order of its own, so the order of the
        // identifiers does not decide where the rows appear.
        QVariantMap settings;
        for (const QString &identifier : identifiers)
            settings.insert(identifier, true);
        itemTemplate->setItemViewSettings(settings);
        m_feed->feedAttributes()->setItemTemplate(itemTemplate);
    }
};

} // namespace

TEST_F(VLItemEditorRowsTests, TheDefaultTemplateShowsItsRowsWithTheLastBordered)
{
    VLItemEditController *editor = openEditor(feedItem(QStringLiteral("one")));
    VLConfigurableView *view = editor->configurableView();
    ASSERT_NE(view, nullptr);
    QList<QWidget *> expected;
    for (const char *identifier : {"TopSpacer", "title", "link", "categories", "pubDate"})
        expected.append(editor->itemViewForIdentifier(QString::fromLatin1(identifier)));
    // Compares the widgets themselves in order, so a missing, extra or misplaced row fails the
    // check.
    EXPECT_EQ(view->visibleViews(), expected);
    EXPECT_TRUE(qobject_cast<VLEditorFieldView *>(expected.last())->drawFullWidthBorder());
    EXPECT_FALSE(qobject_cast<VLEditorFieldView *>(expected.at(1))->drawFullWidthBorder());
    EXPECT_EQ(qobject_cast<VLEditorFieldView *>(editor->itemViewForIdentifier(QStringLiteral("categories")))->viewOffset(), -3);
    // A row the template leaves out still exists and is merely hidden, which is why the guid field
    // can be examined below.
    EXPECT_TRUE(editor->itemViewForIdentifier(QStringLiteral("source"))->isHidden());
    EXPECT_EQ(fieldOfRow(*editor, QStringLiteral("title"))->text(), QStringLiteral("One"));
    EXPECT_EQ(fieldOfRow(*editor, QStringLiteral("link"))->text(), QStringLiteral("https://example.com/1"));
    EXPECT_EQ(editor->descriptionView()->toPlainText(), QStringLiteral("First"));
    EXPECT_EQ(editor->descriptionView()->placeholderText(), QStringLiteral("Description"));
    EXPECT_EQ(qobject_cast<VLAutoCompleteField *>(fieldOfRow(*editor, QStringLiteral("link")))->autoCompleteKey(),
              QStringLiteral("link"));
    EXPECT_TRUE(fieldOfRow(*editor, QStringLiteral("guid"))->isReadOnly());
    editor->toggleGUIDEditable();
    EXPECT_FALSE(fieldOfRow(*editor, QStringLiteral("guid"))->isReadOnly());

    // At the window's least size the description keeps 100.
    QWidget *window = editor->window();
    window->resize(window->width(), window->minimumHeight());
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->height() == view->minimumHeight(); }, 1000));
    EXPECT_EQ(view->stretchyView()->height(), 100);
    // The sum is 226: 6 for the spacer, 30 for each of the four field rows, and 100 for the
    // description.
    EXPECT_EQ(view->contentMinSize().height(), 6 + 4 * 30 + 100);
}

TEST_F(VLItemEditorRowsTests, TheSourceSectionComesAfterThePlainRowsAndOpensWithTheWindow)
{
    // Source is named first here but must still be shown last.
    useTemplateShowing({QStringLiteral("source"), QStringLiteral("title"), QStringLiteral("guid")});
    VLItemEditController *editor = openEditor(feedItem(QStringLiteral("one")));
    auto *source = qobject_cast<VLExpandableView *>(editor->itemViewForIdentifier(QStringLiteral("source")));
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->title(), QStringLiteral("Source"));
    EXPECT_EQ(source->identifier(), QStringLiteral("SourceExpandableView"));
    EXPECT_EQ(editor->configurableView()->visibleViews().last(), source);
    EXPECT_TRUE(source->drawBottomBorder());

    QWidget *window = editor->window();
    window->resize(window->width(), window->minimumHeight());
    VLConfigurableView *view = editor->configurableView();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->height() == view->minimumHeight(); }, 1000));
    // The menu bar and the toolbar take the same height whatever the rows need.
    const int extra = window->minimumHeight() - view->minimumHeight();
    const int top = window->geometry().y();
    const int height = window->height();
    // The section starts open, so this first toggle closes it. The window keeps its height and
    // only the minimum falls: with a height of 400, extra of 60 and details of 90, the window's
    // minimum becomes 310 and the view's 250.
    source->toggleDetailView();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !editor->configurableView()->isAnimating(); }, 2000));
    EXPECT_FALSE(source->detailVisible());
    EXPECT_EQ(window->height(), height);
    EXPECT_EQ(window->minimumHeight(), height - source->detailHeight());
    EXPECT_EQ(view->minimumHeight(), height - extra - source->detailHeight());
    source->toggleDetailView();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !editor->configurableView()->isAnimating(); }, 2000));
    EXPECT_EQ(window->minimumHeight(), height);
    // Opening the section again must bring the old minimum back without shifting the window's top.
    EXPECT_EQ(window->geometry().y(), top);
}

TEST_F(VLItemEditorRowsTests, LeavingAFieldSetsTheItemUndoablyAndWritesTheDraft)
{
    VLItemEditController *editor = openEditor(feedItem(QStringLiteral("one")));
    QLineEdit *title = fieldOfRow(*editor, QStringLiteral("title"));
    title->setFocus();
    // Selects the old title so that typing replaces it instead of adding to it.
    title->selectAll();
    QTest::keyClicks(title, QStringLiteral("Renamed"));
    // Typing alone does not touch the item; the value is set when Return is pressed.
    EXPECT_EQ(editor->item()->title(), QStringLiteral("One"));
    QTest::keyClick(title, Qt::Key_Return);
    EXPECT_EQ(editor->item()->title(), QStringLiteral("Renamed"));
    EXPECT_EQ(editor->undoManager()->undoActionName(), QStringLiteral("Set Title"));
    // Lets pending events run first, so that a draft write they start is covered by the wait that
    // follows.
    QCoreApplication::processEvents();
    editor->waitForDraftWrites();
    EXPECT_EQ(editor->changeCount(), 1);
    // Reads the draft back from disk, which shows that the new title was really written and not
    // just kept in memory.
    const auto draft = VLFeedItem::draftItemFromURL(QUrl::fromLocalFile(draftPath(*editor)), m_feed, nullptr);
    ASSERT_TRUE(draft);
    EXPECT_EQ(draft->title(), QStringLiteral("Renamed"));

    editor->undoManager()->undo();
    // Undo and redo must refresh the field as well as the item, or the row would show an outdated
    // title.
    EXPECT_EQ(title->text(), QStringLiteral("One"));
    editor->undoManager()->redo();
    EXPECT_EQ(title->text(), QStringLiteral("Renamed"));
}

TEST_F(VLItemEditorRowsTests, ARefusedAddressStopsTheCommit)
{
    VLItemEditController *editor = openEditor(feedItem(QStringLiteral("one")));
    QLineEdit *link = fieldOfRow(*editor, QStringLiteral("link"));
    link->setText(QStringLiteral("http://exa mple.com:port"));
    // setText() clears the modified flag of a line edit, so it is set again to make the text count
    // as the user's edit.
    link->setModified(true);
    EXPECT_FALSE(editor->commitEditing());
    // After the refusal the item still has its old address.
    EXPECT_EQ(editor->item()->link(), QUrl(QStringLiteral("https://example.com/1")));
    link->setText(QStringLiteral("example.org/news"));
    link->setModified(true);
    EXPECT_TRUE(editor->commitEditing());
    EXPECT_EQ(editor->item()->link(), QUrl(QStringLiteral("http://example.org/news")));
}

TEST_F(VLItemEditorRowsTests, ABurstOfDescriptionTypingCountsOnceAndIsCommitted)
{
    VLItemEditController *editor = openEditor(feedItem(QStringLiteral("one")));
    VLTextView *description = editor->descriptionView();
    description->setFocus();
    description->moveCursor(QTextCursor::End);
    for (const QChar character : QStringLiteral(" more")) {
        QTest::keyClick(description, character.toLatin1());
        // Events run after each key, so a change counted per key would have its chance to show.
        // The five keys must still count as one.
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(editor->changeCount(), 1);
    EXPECT_TRUE(editor->commitEditing());
    EXPECT_EQ(editor->item()->descriptionText(), QStringLiteral("First more"));
    // A single undo takes back the whole burst and brings the change count down to 0.
    editor->undoManager()->undo();
    EXPECT_EQ(description->toPlainText(), QStringLiteral("First"));
    EXPECT_EQ(editor->changeCount(), 0);

    // Giving an open editor another item must refill both the description and the rows.
    editor->setItem(feedItem(QStringLiteral("two")));
    EXPECT_EQ(description->toPlainText(), QStringLiteral("Second"));
    EXPECT_EQ(fieldOfRow(*editor, QStringLiteral("title"))->text(), QStringLiteral("Two"));
}
