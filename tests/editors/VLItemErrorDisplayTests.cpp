/*
 * Checks how an item's validation errors reach the user, through the panel that lists them and the
 * warning buttons tied to single fields. The tests start from one editor whose item fails
 * validation, then drive the editor, its panel or its error controller and look at what is shown
 * or hidden. The panel is asked for after showErrors, while the buttons are handed to the
 * controller by key and follow later validations.
 */
#include "VLItemEditorTestFixture.h"

#include "controls/VLErrorButton.h"
#include "controls/VLErrorTableView.h"
#include "controls/VLItemErrorController.h"
#include "controls/VLItemErrorPanel.h"

#include <QPushButton>
#include <QTest>

namespace {

class VLItemErrorDisplayTest : public VLItemEditorTestFixture
{
protected:
    // An editor of the first item, whose title was cleared and validated: one error.
    VLItemEditController *editorWithTitleError()
    {
        VLItemEditController *editor = openEditor(feedItem(QStringLiteral("one")));
        editor->item()->setTitle(QString());
        // The description has to go as well, because the rule is broken only when title and
        // description are both empty. Either one filled in leaves no error.
        editor->item()->setDescriptionText(QString());
        editor->validateItemForSave(false, true);
        return editor;
    }
};

} // namespace

TEST_F(VLItemErrorDisplayTest, RefreshCommitsTheEditorFirstAndListsOnlyWhenTheCommitSucceeds)
{
    VLItemEditController *editor = editorWithTitleError();
    bool commitSucceeds = true;
    // The step reads the local flag by reference, so the test can turn the commit from refused to
    // accepted between two clicks on Refresh.
    editor->addCommitStep([&commitSucceeds] { return commitSucceeds; });
    editor->showErrors();
    VLItemErrorPanel *panel = editor->errorPanel();
    ASSERT_TRUE(panel);
    ASSERT_TRUE(panel->isVisible());
    ASSERT_EQ(panel->errors().size(), 1);
    EXPECT_EQ(panel->errors().first().localizedDescription(),
              QStringLiteral("Either Title or Description must not be empty."));
    EXPECT_EQ(panel->windowTitle(), QStringLiteral("Errors for untitled item."));

    // The correction is validated as the user types, but a refused commit keeps the list as it is.
    editTitle(*editor, QStringLiteral("Corrected"));
    EXPECT_EQ(panel->windowTitle(), QStringLiteral("Errors for \"Corrected\""));
    commitSucceeds = false;
    QTest::mouseClick(panel->refreshButton(), Qt::LeftButton);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->errors().size(), 1);

    commitSucceeds = true;
    // The title is now "Corrected", so the accepted commit leaves nothing to list, and the panel
    // closes instead of showing an empty list.
    QTest::mouseClick(panel->refreshButton(), Qt::LeftButton);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_TRUE(panel->errors().isEmpty());
}

TEST_F(VLItemErrorDisplayTest, TheItemsWarningButtonsFollowEveryValidationOfTheEditor)
{
    VLItemEditController *editor = editorWithTitleError();
    QWidget pane;
    auto *titleButton = new VLErrorButton(&pane);
    auto *authorButton = new VLErrorButton(&pane);
    VLItemErrorController *controller = editor->itemErrorController();
    ASSERT_TRUE(controller->setButton(QStringLiteral("titleButton"), titleButton));
    ASSERT_TRUE(controller->setButton(QStringLiteral("authorButton"), authorButton));
    // No validation runs between attaching the buttons and this check, so setButton itself must
    // apply the errors already found. The pane is never shown, which is why isHidden is asked:
    // isVisible would be false for both buttons.
    EXPECT_FALSE(titleButton->isHidden());
    EXPECT_TRUE(authorButton->isHidden());

    // One change removes the title error and the other creates an author error, so a single
    // validation has to hide one button and show the other.
    editor->item()->setTitle(QStringLiteral("Titled"));
    editor->item()->setAuthor(QStringLiteral("no address"));
    editor->validateItemForSave(false, true);
    EXPECT_TRUE(titleButton->isHidden());
    EXPECT_FALSE(authorButton->isHidden());
}

TEST_F(VLItemErrorDisplayTest, ClosingTheEditorClosesItsPanel)
{
    VLItemEditController *editor = editorWithTitleError();
    editor->showErrors();
    // Closing may delete the panel, so a guarded pointer is kept. The last check accepts a deleted
    // panel as well as a hidden one.
    QPointer<VLItemErrorPanel> panel = editor->errorPanel();
    ASSERT_TRUE(panel && panel->isVisible());
    editManager().closeAndRemoveEditorsForItems({editor->originalItem()});
    EXPECT_TRUE(!panel || !panel->isVisible());
}
