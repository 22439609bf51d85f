/*
 * Checks the editor's mode, window size and menu rules as plain functions of numbers, rectangles
 * and a state structure, with no window or feed involved. Modes are chosen from a segment or a
 * swipe, and the size rules then say what content size or frame a mode needs. An empty optional
 * from the swipe and size rules means that nothing has to change. Menu commands are judged from
 * the state, and those of an extension also ask a callback that speaks for the pane.
 */
#include "controls/VLWindowFrameFitting.h"
#include "editors/VLItemEditorMenuRules.h"
#include "editors/VLItemEditorModes.h"

#include <gtest/gtest.h>

namespace {

using namespace VLItemEditorModes;
using Pane = VLItemEditorMenuRules::Pane;

TEST(VLItemEditorModeRulesTests, ModesMapToTheirToolbarItemsAndSegments)
{
    // The modes are numbered 0 for Edit, 1 for Preview and 2 for Template. Numbers outside that
    // range give an empty identifier or no mode and are not moved to the nearest valid one.
    EXPECT_EQ(toolbarIdentifierForSelectedView(0), QStringLiteral("EditMode"));
    EXPECT_EQ(toolbarIdentifierForSelectedView(1), QStringLiteral("PreviewMode"));
    EXPECT_EQ(toolbarIdentifierForSelectedView(2), QStringLiteral("TemplateMode"));
    EXPECT_TRUE(toolbarIdentifierForSelectedView(3).isEmpty());
    EXPECT_TRUE(toolbarIdentifierForSelectedView(-1).isEmpty());
    EXPECT_EQ(modeForSegment(2), std::optional<int>(Template));
    EXPECT_EQ(modeForSegment(1), std::optional<int>(Preview));
    EXPECT_EQ(modeForSegment(0), std::optional<int>(Edit));
    EXPECT_EQ(modeForSegment(3), std::nullopt);
    EXPECT_EQ(modeForSegment(-1), std::nullopt);
}

TEST(VLItemEditorModeRulesTests, SwipesLeadLeftToPreviewAndOtherwiseToEditButNeverToTemplate)
{
    // A negative delta leads to Preview, and zero or a positive one to Edit. There is no result
    // when that mode is already showing. The size of the delta does not matter, as the half step
    // from Template shows.
    const struct
    {
        int mode;
        double delta;
        std::optional<int> expected;
    } cases[] = {
        {Edit, 0, std::nullopt},   {Edit, -1, Preview},    {Edit, 1, std::nullopt},
        {Preview, 0, Edit},        {Preview, -1, std::nullopt}, {Preview, 1, Edit},
        {Template, 0, Edit},       {Template, -0.5, Preview},   {Template, 1, Edit},
    };
    for (const auto &swipe : cases)
        EXPECT_EQ(modeForSwipe(swipe.mode, swipe.delta), swipe.expected) << swipe.mode << " " << swipe.delta;
}

TEST(VLItemEditorModeRulesTests, TemplateModeGrowsEachSideOnItsOwn)
{
    // Template mode needs at least 670 by 400. A side below that is raised and a larger one is
    // kept, so 600 by 500 becomes 670 by 500.
    EXPECT_EQ(templateContentSize(QSize(600, 350)), std::optional<QSize>(QSize(670, 400)));
    EXPECT_EQ(templateContentSize(QSize(800, 350)), std::optional<QSize>(QSize(800, 400)));
    EXPECT_EQ(templateContentSize(QSize(600, 500)), std::optional<QSize>(QSize(670, 500)));
    // A size exactly at the limits already fits and asks for no change.
    EXPECT_EQ(templateContentSize(QSize(670, 400)), std::nullopt);
}

TEST(VLItemEditorModeRulesTests, TheEditFrameComesBackOnlyForAnUntouchedWindowOfAnotherWidth)
{
    // The arguments are the frame set on growing, the window's present frame and the frame from
    // Edit mode. The first two must be equal, so moving the window by 30 or making it 5 taller
    // counts as touching it.
    const QRect edit(10, 20, 600, 420);
    const QRect grown(10, 20, 670, 470);
    EXPECT_TRUE(shouldRestoreEditFrame(grown, grown, edit));
    EXPECT_FALSE(shouldRestoreEditFrame(grown, grown.translated(30, 0), edit));
    EXPECT_FALSE(shouldRestoreEditFrame(grown, grown.adjusted(0, 0, 0, 5), edit));
    // Only the height grew: nothing to give back.
    EXPECT_FALSE(shouldRestoreEditFrame(QRect(10, 20, 600, 470), QRect(10, 20, 600, 470), edit));
    // An empty first frame means no grown frame is known, so there is nothing to compare with and
    // the window stays.
    EXPECT_FALSE(shouldRestoreEditFrame(QRect(), grown, edit));
}

TEST(VLItemEditorModeRulesTests, EditModeRaisesTheWidthBeforeTheHeight)
{
    // Without an earlier edit width, a width below the minimum is raised and the height is left as
    // it is: 400 by 200 becomes 500 by 200, although 300 is the minimum height. With an edit
    // width, the width goes back to it, but not below the minimum, and the height is raised in the
    // same call. So 670 by 200 becomes 600 by 300, and a minimum width of 640 wins over 600.
    const struct
    {
        QSize content;
        QSize minimum;
        std::optional<int> editWidth;
        std::optional<QSize> expected;
    } cases[] = {
        {{600, 400}, {500, 300}, std::nullopt, std::nullopt},
        {{400, 200}, {500, 300}, std::nullopt, QSize(500, 200)},
        {{600, 200}, {500, 300}, std::nullopt, QSize(600, 300)},
        {{670, 400}, {500, 300}, 600, QSize(600, 400)},
        {{670, 200}, {500, 300}, 600, QSize(600, 300)},
        {{670, 400}, {640, 300}, 600, QSize(640, 400)},
    };
    for (const auto &edit : cases)
        EXPECT_EQ(editContentSize(edit.content, edit.minimum, edit.editWidth), edit.expected)
            << edit.content.width() << "x" << edit.content.height();
}

TEST(VLItemEditorModeRulesTests, AGrownFrameKeepsItsTopAndStaysInTheAvailableArea)
{
    // The coordinates grow downwards, so the area runs from 25 to 800. The second frame would end
    // at 500 + 450 = 950, so its top moves to 800 - 450 = 350. A height of 900 exceeds the 775
    // there is, so that frame starts at 25 and runs over at the bottom.
    const QRect available(0, 25, 1280, 775);
    // Fits: the top and x stay.
    EXPECT_EQ(VLWindowFrameFitting::frameKeepingTopEdge(QRect(40, 100, 600, 400), QSize(670, 450), available),
              QRect(40, 100, 670, 450));
    // Would reach below the area: moved up to its bottom.
    EXPECT_EQ(VLWindowFrameFitting::frameKeepingTopEdge(QRect(40, 500, 600, 200), QSize(670, 450), available),
              QRect(40, 350, 670, 450));
    // Taller than the area: its top at the area's top.
    EXPECT_EQ(VLWindowFrameFitting::frameKeepingTopEdge(QRect(40, 300, 600, 200), QSize(670, 900), available).top(),
              available.top());
}

TEST(VLItemEditorModeRulesTests, MenuCommandsFollowTheEditorsState)
{
    VLItemEditorMenuRules::State state;
    // The pane agrees to everything here, so the results depend on the state alone.
    const auto allow = [](Pane) { return true; };
    // The state is captured by reference, so the flags set further down apply to later calls of
    // the same function.
    const auto validate = [&](const char *action) {
        return VLItemEditorMenuRules::validateAction(action, state, allow).enabled;
    };
    EXPECT_FALSE(validate("revertDocumentToSaved"));
    EXPECT_FALSE(validate("fetchAttributesFromFile"));
    EXPECT_FALSE(validate("fetchEnclosureAttributesFromWeb"));
    EXPECT_FALSE(validate("removeEnclosureUpload"));
    EXPECT_TRUE(validate("chooseTextFormat"));
    EXPECT_TRUE(validate("uploadEnclosureFile"));
    // The four flags are set together, so the checks after them show the combined result and not
    // which flag turned a command on or off.
    state.itemEdited = true;
    state.enclosureHasURL = true;
    state.hasEnclosureUpload = true;
    state.podcastSummaryShown = true;
    EXPECT_TRUE(validate("revertDocumentToSaved"));
    EXPECT_TRUE(validate("fetchAttributesFromWeb"));
    EXPECT_TRUE(validate("fetchEnclosureAttributesFromFile"));
    EXPECT_TRUE(validate("editEnclosureUploadSettings"));
    EXPECT_FALSE(validate("chooseTextFormat"));
}

TEST(VLItemEditorModeRulesTests, ExtensionCommandsNeedTheExtensionAndTheirPanesYes)
{
    const struct
    {
        const char *action;
        Pane pane;
        // A pointer to a member lets each row name the flag its command depends on, so one loop
        // can switch it on and off for all rows.
        bool VLItemEditorMenuRules::State::*uses;
    } cases[] = {
        {"generateDSASignatureForFile", Pane::Sparkle, &VLItemEditorMenuRules::State::usesSparkle},
        {"chooseReleaseNotesFileToUpload", Pane::Sparkle, &VLItemEditorMenuRules::State::usesSparkle},
        {"uploadImageForArtwork", Pane::ITunes, &VLItemEditorMenuRules::State::usesITunes},
        {"insertMediaThumbnailURLIntoArtwork", Pane::ITunes, &VLItemEditorMenuRules::State::usesITunes},
        {"chooseThumbnailImageFile", Pane::Media, &VLItemEditorMenuRules::State::usesMedia},
        {"insertItemITunesImageIntoThumbnail", Pane::Media, &VLItemEditorMenuRules::State::usesMedia},
    };
    // Runs all four combinations of flag and pane answer for each command. It is enabled only when
    // both are true.
    for (const auto &command : cases) {
        for (const bool uses : {false, true}) {
            for (const bool paneSays : {false, true}) {
                VLItemEditorMenuRules::State state;
                state.*command.uses = uses;
                // Counts the questions to the pane. With the extension off the pane must not be
                // asked, since its answer could not change the result. With it on, it is asked
                // exactly once.
                int asked = 0;
                const bool enabled = VLItemEditorMenuRules::validateAction(command.action, state, [&](Pane pane) {
                    ++asked;
                    EXPECT_EQ(pane, command.pane) << command.action;
                    return paneSays;
                }).enabled;
                EXPECT_EQ(enabled, uses && paneSays) << command.action << uses << paneSays;
                EXPECT_EQ(asked, uses ? 1 : 0) << command.action;
            }
        }
    }
}

TEST(VLItemEditorModeRulesTests, TheGUIDCommandIsNamedByItsStateAndThePublishedOriginal)
{
    // The first argument says whether the GUID is editable now and the second whether the original
    // is published. The ellipsis appears only when a published original's GUID would be made
    // editable.
    EXPECT_EQ(VLItemEditorMenuRules::guidCommandTitle(true, true), QStringLiteral("Make Uneditable"));
    EXPECT_EQ(VLItemEditorMenuRules::guidCommandTitle(false, true), QStringLiteral("Make Editable\u2026"));
    EXPECT_EQ(VLItemEditorMenuRules::guidCommandTitle(false, false), QStringLiteral("Make Editable"));
    VLItemEditorMenuRules::State state;
    state.originalPublished = true;
    // The callback refuses, yet the command stays enabled, so it does not depend on a pane. The
    // new title comes back in the same result.
    const VLItemEditorMenuRules::Validation guid =
        VLItemEditorMenuRules::validateAction("toggleGUIDEditable", state, [](Pane) { return false; });
    EXPECT_TRUE(guid.enabled);
    EXPECT_EQ(guid.title, QStringLiteral("Make Editable\u2026"));
}

TEST(VLItemEditorModeRulesTests, ForwardedCommandsNameTheirPaneAndItsAction)
{
    const struct
    {
        const char *action;
        Pane pane;
        const char *paneAction;
    } cases[] = {
        {"editEnclosureUploadSettings", Pane::Enclosure, "editUploadSettings"},
        {"removeEnclosureUpload", Pane::Enclosure, "removeUpload"},
        {"uploadEnclosureFile", Pane::Enclosure, "uploadEnclosureFile"},
        {"fetchEnclosureAttributesFromWeb", Pane::Enclosure, "fetchAttributesFromWeb"},
        {"fetchEnclosureAttributesFromFile", Pane::Enclosure, "fetchAttributesFromFile"},
        {"generateDSASignatureForEnclosureUpload", Pane::Sparkle, "generateDSASignatureForEnclosureUpload"},
        {"editUploadSettingsForArtwork", Pane::ITunes, "editUploadSettingsForArtwork"},
        {"editThumbnailUploadSettings", Pane::Media, "editThumbnailUploadSettings"},
    };
    for (const auto &command : cases) {
        const auto forwarding = VLItemEditorMenuRules::forwardingForAction(command.action);
        // Stops the test when a command has no forwarding, because the next lines dereference the
        // result.
        ASSERT_TRUE(forwarding) << command.action;
        EXPECT_EQ(forwarding->pane, command.pane) << command.action;
        // Wrapping the expected name in a QByteArray compares the characters and not two pointers.
        EXPECT_EQ(forwarding->paneAction, QByteArray(command.paneAction));
    }
    // A command the editor handles itself has no forwarding, which tells the caller not to look
    // for a pane.
    EXPECT_FALSE(VLItemEditorMenuRules::forwardingForAction("revertDocumentToSaved"));
}

} // namespace
