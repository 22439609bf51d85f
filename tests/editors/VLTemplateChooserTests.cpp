/*
 * Covers picking, saving and removing templates against the fixture's library. The chooser's grid
 * follows the library's templates and reports each choice to its delegate, which the tests replace
 * with a recorder. Saving as a new template opens a panel on an unnamed copy, which joins the
 * library only once its name is accepted. The preferences list asks in a sheet before it passes a
 * template to the remover it was given.
 */
#include "VLItemEditorTestFixture.h"

#include "editors/VLChooseTemplateController.h"
#include "editors/VLChooseTemplateControllerDelegate.h"
#include "editors/VLEditTemplateController.h"
#include "editors/VLSaveTemplatePanel.h"
#include "editors/VLTemplateCollectionView.h"
#include "editors/VLTemplatesPrefsArrayController.h"
#include "model/VLLibrary.h"
#include "model/VLTemplate.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

// Keeps every choice in the order it arrives, repeats included, so the tests can count how often a
// gesture chose and not just what was chosen.
class VLChoiceRecorder : public VLChooseTemplateControllerDelegate
{
public:
    void chooseTemplateControllerDidChooseTemplate(VLChooseTemplateController &,
                                                   const std::shared_ptr<VLTemplate> &chosen) override
    {
        choices.append(chosen);
    }
    QList<std::shared_ptr<VLTemplate>> choices;
};

class VLTemplateChooserTests : public VLItemEditorTestFixture
{
protected:
    // The name is set before the template joins the library, so a chooser that follows the library
    // can already place it by that name.
    std::shared_ptr<VLTemplate> addCustomTemplate(const QString &name)
    {
        std::shared_ptr<VLTemplate> custom = VLTemplate::globalCustomTemplate();
        custom->setName(name);
        m_library->addTemplate(custom);
        return custom;
    }

    // Looks for the exact button text among all the panel's descendants, and returns null when no
    // button carries it.
    static QPushButton *buttonTitled(QWidget &panel, const QString &title)
    {
        for (QPushButton *button : panel.findChildren<QPushButton *>()) {
            if (button->text() == title)
                return button;
        }
        return nullptr;
    }
};

TEST_F(VLTemplateChooserTests, TheDefaultTemplateLeadsAndIsSelectedAndChoosingNeedsASelection)
{
    // Added in reverse alphabetical order on purpose: finding Alpha before zeta below shows that
    // the chooser sorts by name and does not keep the order of insertion.
    const std::shared_ptr<VLTemplate> zeta = addCustomTemplate(QStringLiteral("zeta"));
    const std::shared_ptr<VLTemplate> alpha = addCustomTemplate(QStringLiteral("Alpha"));
    VLChooseTemplateController chooser;
    VLChoiceRecorder recorder;
    chooser.setDelegate(&recorder);
    VLTemplateCollectionView &grid = *chooser.collectionView();
    // The grid gets a size and is shown so that its items are laid out; the mouse events below aim
    // at the centre of an item's rectangle.
    grid.resize(600, 400);
    grid.show();

    const QList<std::shared_ptr<VLTemplate>> &arranged = chooser.arrangedObjects();
    ASSERT_EQ(arranged.size(), m_library->templates().size());
    EXPECT_EQ(arranged.first(), m_library->defaultTemplate());
    EXPECT_EQ(arranged.at(arranged.size() - 2), alpha);
    EXPECT_EQ(arranged.last(), zeta);
    EXPECT_EQ(chooser.selectedTemplate(), m_library->defaultTemplate());
    EXPECT_EQ(chooser.selectionIndex(), 0);
    EXPECT_EQ(grid.selectionMode(), QAbstractItemView::SingleSelection);
    EXPECT_EQ(grid.gridSize(), QSize(120, 134));

    // Return and the keypad's Enter are separate keys in Qt, and each has to choose, which gives
    // two recorded choices.
    QTest::keyClick(&grid, Qt::Key_Return);
    QTest::keyClick(&grid, Qt::Key_Enter);
    ASSERT_EQ(recorder.choices.size(), 2);
    EXPECT_EQ(recorder.choices.first(), m_library->defaultTemplate());

    const QModelIndex alphaCell = grid.model()->index(int(arranged.indexOf(alpha)), 0);
    // The default template was selected until now, so the double click has to move the selection
    // to Alpha and choose it in one go.
    QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, grid.visualRect(alphaCell).center());
    EXPECT_EQ(chooser.selectedTemplate(), alpha);
    ASSERT_EQ(recorder.choices.size(), 3);
    EXPECT_EQ(recorder.choices.last(), alpha);

    grid.clearSelection();
    EXPECT_FALSE(chooser.selectedTemplate());
    EXPECT_FALSE(chooser.selectionIndex());
    QTest::keyClick(&grid, Qt::Key_Return);
    EXPECT_EQ(recorder.choices.size(), 3) << "nothing selected, nothing chosen";
}

TEST_F(VLTemplateChooserTests, AClickSelectsAndEachDoubleClickOrKeyReleaseChoosesOnce)
{
    const std::shared_ptr<VLTemplate> alpha = addCustomTemplate(QStringLiteral("Alpha"));
    VLChooseTemplateController chooser;
    VLChoiceRecorder recorder;
    chooser.setDelegate(&recorder);
    VLTemplateCollectionView &grid = *chooser.collectionView();
    grid.resize(600, 400);
    grid.show();
    const QModelIndex alphaCell = grid.model()->index(int(chooser.arrangedObjects().indexOf(alpha)), 0);
    EXPECT_EQ(alphaCell.data(Qt::AccessibleTextRole).toString(), QStringLiteral("Alpha"));
    EXPECT_GE(grid.itemDelegate()->sizeHint(QStyleOptionViewItem(), alphaCell).height(), 134);

    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.visualRect(alphaCell).center());
    EXPECT_EQ(chooser.selectedTemplate(), alpha);
    EXPECT_TRUE(recorder.choices.isEmpty()) << "a single click only selects";

    // QTest sends the presses and releases of a whole double click, so a count of one also shows
    // that its first click did not choose.
    QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, grid.visualRect(alphaCell).center());
    EXPECT_EQ(recorder.choices.size(), 1);
    QTest::keyPress(&grid, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(recorder.choices.size(), 1) << "the choice is made when the key comes up";
    QTest::keyRelease(&grid, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(recorder.choices.size(), 2);
    // The last argument marks the release as an auto-repeat, which is what a held key produces. It
    // is built by hand and sent directly because keyRelease() has no way to mark it so.
    QKeyEvent repeated(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, QString(), true);
    QCoreApplication::sendEvent(&grid, &repeated);
    EXPECT_EQ(recorder.choices.size(), 2) << "a held key chooses once";
}

TEST_F(VLTemplateChooserTests, RemovingTheSelectedTemplateSelectsTheDefaultTemplate)
{
    const std::shared_ptr<VLTemplate> mine = addCustomTemplate(QStringLiteral("Mine"));
    VLChooseTemplateController chooser;
    chooser.setSelectedTemplate(mine);
    EXPECT_EQ(chooser.selectionIndex(), chooser.arrangedObjects().indexOf(mine));
    // Added while Mine is selected, so the grid's contents change under the selection, which has
    // to stay on the same template.
    const std::shared_ptr<VLTemplate> other = addCustomTemplate(QStringLiteral("Other"));
    EXPECT_EQ(chooser.selectedTemplate(), mine) << "an insertion keeps the selection";
    EXPECT_TRUE(chooser.arrangedObjects().contains(other));
    m_library->removeTemplate(mine);
    // With its template gone, the selection falls back to the default one at index 0 instead of
    // becoming empty.
    EXPECT_EQ(chooser.selectedTemplate(), m_library->defaultTemplate());
    EXPECT_EQ(chooser.selectionIndex(), 0);
    EXPECT_FALSE(chooser.arrangedObjects().contains(mine));
}

TEST_F(VLTemplateChooserTests, SaveAsAsksForAFreeNameAndAddsASavedCustomTemplate)
{
    VLItemEditController *editor = openEditor(feedItem(QStringLiteral("one")));
    VLEditTemplateController &editing = *editor->editTemplateController();
    // The template controller has to be pointed at the editor's item before saveAs() is called.
    editing.showTemplateForItem(editor->item());
    const qsizetype before = m_library->templates().size();
    const QString taken = m_library->templates().first()->name();

    editing.saveAs();
    // This pointer is used again after the second saveAs() below, so the controller has to keep
    // the panel alive and reuse it.
    VLSaveTemplatePanel *panel = editing.saveTemplatePanel();
    ASSERT_TRUE(panel && panel->isVisible());
    EXPECT_TRUE(panel->isRunningAsSheet());
    EXPECT_TRUE(panel->nameField()->text().isEmpty()) << "the copy has no name";
    EXPECT_EQ(panel->selectedTemplate()->templateType(), VLTemplate::CustomTemplateType);

    buttonTitled(*panel, QStringLiteral("Save"))->click();
    ASSERT_EQ(alerts.alerts.size(), 1);
    EXPECT_EQ(alerts.alerts.last().messageText, QStringLiteral("The template has no name."));
    panel->nameField()->setText(taken);
    buttonTitled(*panel, QStringLiteral("Save"))->click();
    // A name already in use is refused with an alert of its own, and the library still holds the
    // same number of templates.
    EXPECT_EQ(alerts.alerts.last().messageText,
              QStringLiteral("A template already exists with the name \"%1\".").arg(taken));
    EXPECT_TRUE(panel->isVisible()) << "a refused name keeps the panel open";
    EXPECT_EQ(m_library->templates().size(), before);

    // Names are compared with regard to case, so the taken name in other letters is free: with
    // Basic taken, BASIC is accepted. A name already in capitals is turned to lower case instead,
    // so that it really differs.
    panel->nameField()->setText(taken.toUpper() == taken ? taken.toLower() : taken.toUpper());
    panel->descriptionField()->setPlainText(QStringLiteral("Mine & <b>only</b>"));
    buttonTitled(*panel, QStringLiteral("Save"))->click();
    EXPECT_FALSE(panel->isVisible());
    ASSERT_EQ(m_library->templates().size(), before + 1);
    // The new template is expected at the end of the library's list, and its description must come
    // through as plain text with the markup characters intact.
    const std::shared_ptr<VLTemplate> saved = m_library->templates().last();
    EXPECT_EQ(saved->templateType(), VLTemplate::CustomTemplateType);
    EXPECT_EQ(saved->descriptionText(), QStringLiteral("Mine & <b>only</b>"));
    EXPECT_EQ(editing.selectedTemplate(), saved);

    // Cancel ends with 0 and adds nothing.
    editing.saveAs();
    buttonTitled(*panel, QStringLiteral("Cancel"))->click();
    EXPECT_EQ(m_library->templates().size(), before + 1);
}

TEST_F(VLTemplateChooserTests, RunOnItsOwnThePanelAnswersWhetherItWasSaved)
{
    VLSaveTemplatePanel panel;
    const std::shared_ptr<VLTemplate> copy = VLTemplate::globalCustomTemplate();
    // showPanelForTemplate() does not return until the panel is finished, so the typing and saving
    // are queued beforehand and run from the event loop while it waits.
    QTimer::singleShot(0, &panel, [&panel] {
        EXPECT_EQ(panel.windowModality(), Qt::ApplicationModal);
        panel.nameField()->setText(QStringLiteral("Fresh"));
        panel.save();
    });
    EXPECT_TRUE(panel.showPanelForTemplate(copy));
    EXPECT_FALSE(panel.isRunningAsSheet());
    // The panel writes the name into the very template it was given, so the caller's pointer sees
    // it without a further step.
    EXPECT_EQ(copy->name(), QStringLiteral("Fresh"));
    // The same panel is run a second time, so the earlier success must not leak into the answer:
    // cancelling has to return false.
    QTimer::singleShot(0, &panel, [&panel] { panel.cancel(); });
    EXPECT_FALSE(panel.showPanelForTemplate(copy));
}

TEST_F(VLTemplateChooserTests, TheDefaultTemplateCannotBeRemovedAndRemovingAsksFirst)
{
    // An empty name is used so that the question further down has to fall back on a substitute
    // title.
    const std::shared_ptr<VLTemplate> unnamed = addCustomTemplate(QString());
    VLTemplatesPrefsArrayController list;
    QList<std::shared_ptr<VLTemplate>> removed;
    // The list does not take templates out of the library here; it hands them to this function,
    // which only records them.
    list.setTemplateRemover([&removed](const std::shared_ptr<VLTemplate> &gone) { removed.append(gone); });
    list.setContent(m_library->templates());
    list.setSelectionIndex(int(m_library->templates().indexOf(m_library->defaultTemplate())));
    EXPECT_FALSE(list.canRemove());
    list.setSelectionIndex(int(m_library->templates().indexOf(unnamed)));
    EXPECT_TRUE(list.canRemove());

    list.remove();
    // remove() returns while the question is still open, so nothing may have been removed at this
    // point.
    ASSERT_EQ(sheets.pending.size(), 1);
    EXPECT_EQ(sheets.pending.first().alert.messageText,
              QStringLiteral("Are you sure you want to remove the template \"Untitled Template\"?"));
    EXPECT_EQ(sheets.pending.first().alert.buttonTitles, (QStringList{"Remove", "Cancel"}));
    // Answers are button positions: 1 is Cancel and leaves the template alone, 0 is Remove and
    // passes it on.
    sheets.answer(1);
    EXPECT_TRUE(removed.isEmpty());
    list.remove();
    sheets.answer(0);
    EXPECT_EQ(removed, QList<std::shared_ptr<VLTemplate>>{unnamed});
}

} // namespace
