#pragma once

// What the library window's commands are enabled by, read from the window at one moment: the selection,
// the detail view, the focus, and what the sidebar and the item list's array controller answer.
struct VLLibraryCommandState
{
    // The selected feed and what it has.
    bool hasFeed = false;
    bool feedHasSourceURL = false;
    bool feedUsesiTunes = false;
    bool feedFileExists = false;
    bool feedItemsHaveValidationErrors = false;
    bool feedShowsItemPreviewInList = false;

    // The detail view: the item list shows in the Items and Drafts views; itemsViewVisible is Items alone.
    bool itemListShows = false;
    bool itemsViewVisible = false;
    // The sidebar's outline has the keyboard focus.
    bool sidebarFocused = false;
    // The toolbar shows its Search item (not removed, not in the overflow).
    bool searchItemVisible = false;
    // The user default "PreviewOrientation"; 1 is the portrait layout.
    long long previewOrientation = 1;

    // The item list's array controller.
    bool arrayCanAdd = false;
    bool arrayCanRemove = false;
    bool arrayCanEditSelection = false;
    bool arrayCanMoveItemUp = false;
    bool arrayCanMoveItemDown = false;
    bool arrayCanShowItemCategories = false;
    bool arrayCanDuplicateItems = false;
    // The items pane.
    bool canPostToTwitter = false;
    bool canPerformSharingService = false;

    // The sidebar.
    bool sidebarCanRemove = false;
    bool sidebarCanUnlinkFeed = false;
    bool sidebarCanRename = false;
    bool sidebarCanRevealFile = false;
    bool sidebarCanDuplicateFeed = false;
};
