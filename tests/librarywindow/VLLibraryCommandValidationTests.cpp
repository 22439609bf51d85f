/*
 * Checks the rules that enable menu items, toolbar items and named predicates from a plain
 * VLLibraryCommandState, with no window involved. Tests start from noFeedState() or feedState()
 * and change a few flags, so a different answer can be put down to those flags. Commands are
 * passed by name to validateMenuItem(), validateToolbarItem() or predicate(), and the same name
 * can follow different rules in the menu and in the toolbar.
 */
#include "librarywindow/VLLibraryCommandValidation.h"

#include <gtest/gtest.h>

namespace {

// A window with its list and search field showing but nothing selected; the flags not set here
// keep the defaults of VLLibraryCommandState.
VLLibraryCommandState noFeedState()
{
    VLLibraryCommandState state;
    state.itemListShows = true;
    state.itemsViewVisible = true;
    state.searchItemVisible = true;
    return state;
}

// A feed whose file exists and that has items, one selected, in the Items view of the portrait layout.
VLLibraryCommandState feedState(bool sourceURL, bool podcast)
{
    // Starts from the state without a feed, so the flags for the list, the Items view and the
    // search field stay on.
    VLLibraryCommandState state = noFeedState();
    state.hasFeed = true;
    state.feedHasSourceURL = sourceURL;
    state.feedUsesiTunes = podcast;
    state.feedFileExists = true;
    state.feedItemsHaveValidationErrors = true;
    state.feedShowsItemPreviewInList = true;
    // These permissions are all on, so a command that is disabled in a case is held back by the
    // view, the layout or the feed.
    state.arrayCanAdd = state.arrayCanRemove = state.arrayCanEditSelection = true;
    state.arrayCanMoveItemUp = state.arrayCanMoveItemDown = true;
    state.arrayCanShowItemCategories = state.arrayCanDuplicateItems = true;
    state.canPostToTwitter = state.canPerformSharingService = true;
    state.sidebarCanRemove = state.sidebarCanRename = state.sidebarCanRevealFile = true;
    state.sidebarCanDuplicateFeed = true;
    return state;
}

// One row of the menu test. The name appears in failure messages, and the two lists are samples: a
// command in neither is not checked.
struct VLMenuCase
{
    const char *name;
    VLLibraryCommandState state;
    QList<QByteArray> enabled;
    QList<QByteArray> disabled;
};

} // namespace

TEST(VLLibraryCommandValidation, MenuItemsFollowTheSelectionTheViewAndTheFocus)
{
    VLLibraryCommandState feedView = feedState(true, false);
    // Both flags go off here, while the drafts state below loses only itemsViewVisible. Since
    // removeSelectedItems is off in the first and on in the second, it depends on the list showing
    // and not on the Items view.
    feedView.itemListShows = feedView.itemsViewVisible = false;
    VLLibraryCommandState drafts = feedState(true, false);
    drafts.itemsViewVisible = false;
    VLLibraryCommandState sidebarFocused = feedState(true, false);
    sidebarFocused.sidebarFocused = true;
    // With the array's permission off, an enabled duplicate can only come from the sidebar's.
    sidebarFocused.arrayCanDuplicateItems = false;
    VLLibraryCommandState landscape = feedState(true, false);
    // 0 stands for landscape. The other states keep the default orientation, in which
    // toggleItemPreviews is enabled.
    landscape.previewOrientation = 0;
    VLLibraryCommandState searchHidden = feedState(true, false);
    searchHidden.searchItemVisible = false;
    VLLibraryCommandState missingFile = feedState(true, false);
    missingFile.feedFileExists = false;

    // The podcast rows separate two conditions: without a source URL showiTunesPreview is still
    // enabled, while subscribeToPodcast is not, as it needs the address too.
    const VLMenuCase cases[] = {
        {"no feed", noFeedState(),
         {"newFolder", "newFeed", "importFile", "importURL", "showItemsView", "reorderItems", "findItems"},
         {"publish", "reloadFeed", "validate", "saveDocumentAs", "copyFeedURL", "showFeedView", "showSettingsView",
          "replaceLinks", "subscribeToPodcast", "submitToiTunes", "showiTunesPreview", "subscribeToFeed",
          "showLinksPanel", "newItem", "toggleShowErrorsOnly", "toggleItemThumbnails"}},
        {"feed without a source URL", feedState(false, false),
         {"reloadFeed", "publish", "saveDocumentAs", "showFeedView", "replaceLinks", "newItem",
          "newItemWithEnclosure", "removeSelectedItems", "toggleShowErrorsOnly", "toggleItemPreviews"},
         {"copyFeedURL", "subscribeToFeed", "showLinksPanel", "subscribeToPodcast", "showiTunesPreview"}},
        {"podcast with a source URL", feedState(true, true),
         {"copyFeedURL", "subscribeToFeed", "showLinksPanel", "subscribeToPodcast", "submitToiTunes",
          "showiTunesPreview"},
         {}},
        {"podcast without a source URL", feedState(false, true), {"showiTunesPreview"},
         {"subscribeToPodcast", "submitToiTunes", "showLinksPanel"}},
        {"feed view", feedView, {"showItemCategories", "reloadFeed", "newItem"},
         {"removeSelectedItems", "editSelectedItems", "moveItemUp", "moveItemDown", "toggleShowErrorsOnly",
          "postToTwitter", "performSharingService", "toggleItemThumbnails", "toggleItemPreviews", "duplicate"}},
        {"drafts view", drafts,
         {"removeSelectedItems", "editSelectedItems", "moveItemUp", "toggleShowErrorsOnly", "toggleItemPreviews",
          "duplicate"},
         {}},
        {"sidebar focused", sidebarFocused, {"duplicate", "remove", "rename", "revealFile"}, {}},
        {"landscape layout", landscape, {"removeSelectedItems"}, {"toggleItemPreviews", "toggleItemThumbnails"}},
        {"search item hidden", searchHidden, {"reloadFeed"}, {"findItems"}},
        {"feed file missing", missingFile, {"reloadFeed"}, {"replaceLinks"}},
    };
    for (const VLMenuCase &menuCase : cases) {
        // Expectations do not stop the loop, so one run reports each wrong command with its case.
        for (const QByteArray &action : menuCase.enabled)
            EXPECT_TRUE(VLLibraryCommandValidation::validateMenuItem(action, menuCase.state))
                << menuCase.name << ": " << action.constData();
        for (const QByteArray &action : menuCase.disabled)
            EXPECT_FALSE(VLLibraryCommandValidation::validateMenuItem(action, menuCase.state))
                << menuCase.name << ": " << action.constData();
    }
}

TEST(VLLibraryCommandValidation, DuplicateAsksTheSidebarOnlyWhileItHasTheFocus)
{
    // The sidebar's and the array's permissions are opposed in each step, so the answer shows
    // which was read: false and true give true without focus, then false with it; true and false
    // give true.
    VLLibraryCommandState state = feedState(true, false);
    state.sidebarCanDuplicateFeed = false;
    EXPECT_TRUE(VLLibraryCommandValidation::predicate("canDuplicate", state));
    state.sidebarFocused = true;
    EXPECT_FALSE(VLLibraryCommandValidation::predicate("canDuplicate", state));
    state.sidebarCanDuplicateFeed = true;
    state.arrayCanDuplicateItems = false;
    EXPECT_TRUE(VLLibraryCommandValidation::predicate("canDuplicate", state));
}

TEST(VLLibraryCommandValidation, ToolbarItemsAndPredicates)
{
    VLLibraryCommandState feedView = feedState(true, false);
    // Only the list is hidden; itemsViewVisible stays on, unlike the feed view of the menu test.
    feedView.itemListShows = false;
    // The toolbar's New Item asks the array controller alone; its Remove needs the list.
    EXPECT_TRUE(VLLibraryCommandValidation::validateToolbarItem("newItem", feedView));
    EXPECT_FALSE(VLLibraryCommandValidation::validateToolbarItem("removeSelectedItems", feedView));
    EXPECT_TRUE(VLLibraryCommandValidation::validateToolbarItem("findItems", noFeedState()));
    EXPECT_TRUE(VLLibraryCommandValidation::validateToolbarItem("newFeed", noFeedState()));
    EXPECT_FALSE(VLLibraryCommandValidation::validateToolbarItem("reloadFeed", noFeedState()));
    EXPECT_FALSE(VLLibraryCommandValidation::validateToolbarItem("publish", noFeedState()));

    const char *feedPredicates[] = {"canReloadFeed", "canPublish", "canSaveDocumentAs", "canValidate",
                                    "canEditTemplate"};
    // These need a feed but no source URL, so the feed used for the positive check has none.
    for (const char *name : feedPredicates) {
        EXPECT_FALSE(VLLibraryCommandValidation::predicate(name, noFeedState())) << name;
        EXPECT_TRUE(VLLibraryCommandValidation::predicate(name, feedState(false, false))) << name;
    }
    EXPECT_FALSE(VLLibraryCommandValidation::predicate("canCopyFeedURL", feedState(false, false)));
    EXPECT_TRUE(VLLibraryCommandValidation::predicate("canShowLinksPanel", feedState(true, false)));
    EXPECT_FALSE(VLLibraryCommandValidation::predicate("canRemoveSelectedItems", feedView));
}
