/*
 * Decides whether a command is available by looking its name up in one of three tables and
 * applying the rule found there to a state snapshot. The menu, toolbar and predicate tables are
 * separate, so one name can have a rule in one and none in another. Several menu rules call into
 * the predicate table, which keeps both answers equal. Nothing here reads the window or keeps
 * state between calls, so an answer is only as current as the snapshot passed in.
 */
#include "VLLibraryCommandValidation.h"

#include <QHash>

#include <functional>

namespace {

using VLCommandRule = std::function<bool(const VLLibraryCommandState &)>;

// The table is built on the first call and kept for the rest of the program, so returning a
// reference is valid. Its rules capture nothing and depend on the state argument alone.
const QHash<QByteArray, VLCommandRule> &libraryPredicateRules()
{
    static const QHash<QByteArray, VLCommandRule> rules = {
        {"canReloadFeed", [](const VLLibraryCommandState &s) { return s.hasFeed; }},
        {"canPublish", [](const VLLibraryCommandState &s) { return s.hasFeed; }},
        {"canSaveDocumentAs", [](const VLLibraryCommandState &s) { return s.hasFeed; }},
        {"canValidate", [](const VLLibraryCommandState &s) { return s.hasFeed; }},
        {"canEditTemplate", [](const VLLibraryCommandState &s) { return s.hasFeed; }},
        {"canShowLinksPanel", [](const VLLibraryCommandState &s) { return s.hasFeed && s.feedHasSourceURL; }},
        {"canCopyFeedURL", [](const VLLibraryCommandState &s) { return s.hasFeed && s.feedHasSourceURL; }},
        {"canFindItems", [](const VLLibraryCommandState &s) { return s.searchItemVisible; }},
        {"canAddNewItem", [](const VLLibraryCommandState &s) { return s.arrayCanAdd; }},
        {"canDuplicate",
         [](const VLLibraryCommandState &s) {
             // The focus picks which side answers, with no fallback to the other. With the sidebar
             // focused and sidebarCanDuplicateFeed false, the result is false even if
             // arrayCanDuplicateItems is true. The itemListShows test belongs to the item branch
             // only, because && binds tighter than the conditional operator.
             return s.sidebarFocused ? s.sidebarCanDuplicateFeed : s.itemListShows && s.arrayCanDuplicateItems;
         }},
        {"canRemoveSelectedItems", [](const VLLibraryCommandState &s) { return s.itemListShows && s.arrayCanRemove; }},
    };
    return rules;
}

// Lets menu rules reuse a predicate. The name must be a key of the predicate table: for any other,
// value() returns an empty std::function, and calling that throws std::bad_function_call. A key
// renamed there must therefore be renamed in the menu rules too.
bool libraryPredicate(const char *name, const VLLibraryCommandState &state)
{
    return libraryPredicateRules().value(name)(state);
}

// Shared by both preview toggles in the menu table. With the item list showing, an orientation of
// 1 gives true and any other value gives false.
bool previewTogglesAvailable(const VLLibraryCommandState &state)
{
    return state.itemListShows && state.previewOrientation == 1;
}

// Keys are action names, without the "can" prefix of the predicate table. Rules that touch the
// selected items also require itemListShows, since the array controller may still report a
// selection-based ability while another detail view is on screen.
const QHash<QByteArray, VLCommandRule> &libraryMenuRules()
{
    static const QHash<QByteArray, VLCommandRule> rules = {
        {"newItem", [](const VLLibraryCommandState &s) { return libraryPredicate("canAddNewItem", s); }},
        {"newItemWithEnclosure", [](const VLLibraryCommandState &s) { return libraryPredicate("canAddNewItem", s); }},
        {"removeSelectedItems", [](const VLLibraryCommandState &s) { return s.itemListShows && s.arrayCanRemove; }},
        {"editSelectedItems",
         [](const VLLibraryCommandState &s) { return s.itemListShows && s.arrayCanEditSelection; }},
        {"moveItemUp", [](const VLLibraryCommandState &s) { return s.itemListShows && s.arrayCanMoveItemUp; }},
        {"moveItemDown", [](const VLLibraryCommandState &s) { return s.itemListShows && s.arrayCanMoveItemDown; }},
        {"remove", [](const VLLibraryCommandState &s) { return s.sidebarCanRemove; }},
        {"unlinkFeed", [](const VLLibraryCommandState &s) { return s.sidebarCanUnlinkFeed; }},
        {"rename", [](const VLLibraryCommandState &s) { return s.sidebarCanRename; }},
        {"revealFile", [](const VLLibraryCommandState &s) { return s.sidebarCanRevealFile; }},
        {"reloadFeed", [](const VLLibraryCommandState &s) { return libraryPredicate("canReloadFeed", s); }},
        {"publish", [](const VLLibraryCommandState &s) { return libraryPredicate("canPublish", s); }},
        {"saveDocumentAs", [](const VLLibraryCommandState &s) { return libraryPredicate("canSaveDocumentAs", s); }},
        {"findItems", [](const VLLibraryCommandState &s) { return libraryPredicate("canFindItems", s); }},
        {"validate", [](const VLLibraryCommandState &s) { return libraryPredicate("canValidate", s); }},
        {"duplicate", [](const VLLibraryCommandState &s) { return libraryPredicate("canDuplicate", s); }},
        {"showFeedView", [](const VLLibraryCommandState &s) { return s.hasFeed; }},
        {"showSettingsView", [](const VLLibraryCommandState &s) { return s.hasFeed; }},
        {"showItemCategories", [](const VLLibraryCommandState &s) { return s.arrayCanShowItemCategories; }},
        {"copyFeedURL", [](const VLLibraryCommandState &s) { return libraryPredicate("canCopyFeedURL", s); }},
        {"showiTunesPreview", [](const VLLibraryCommandState &s) { return s.hasFeed && s.feedUsesiTunes; }},
        {"subscribeToFeed", [](const VLLibraryCommandState &s) { return s.hasFeed && s.feedHasSourceURL; }},
        {"showLinksPanel", [](const VLLibraryCommandState &s) { return s.hasFeed && s.feedHasSourceURL; }},
        {"subscribeToPodcast",
         [](const VLLibraryCommandState &s) { return s.hasFeed && s.feedUsesiTunes && s.feedHasSourceURL; }},
        {"submitToiTunes",
         [](const VLLibraryCommandState &s) { return s.hasFeed && s.feedUsesiTunes && s.feedHasSourceURL; }},
        {"toggleShowErrorsOnly",
         [](const VLLibraryCommandState &s) { return s.itemListShows && s.hasFeed && s.feedItemsHaveValidationErrors; }},
        {"postToTwitter", [](const VLLibraryCommandState &s) { return s.itemListShows && s.canPostToTwitter; }},
        {"performSharingService",
         [](const VLLibraryCommandState &s) { return s.itemListShows && s.canPerformSharingService; }},
        {"toggleItemPreviews", [](const VLLibraryCommandState &s) { return previewTogglesAvailable(s); }},
        {"toggleItemThumbnails",
         [](const VLLibraryCommandState &s) {
             // Thumbnails depend on previews being on for the feed: a visible list in orientation
             // 1 with a feed selected still gives false while feedShowsItemPreviewInList is false.
             return previewTogglesAvailable(s) && s.hasFeed && s.feedShowsItemPreviewInList;
         }},
        {"replaceLinks", [](const VLLibraryCommandState &s) { return s.hasFeed && s.feedFileExists; }},
    };
    return rules;
}

// These conditions are written out rather than taken from the predicate table, so a changed
// condition for an action such as "publish" has to be made in both places to keep toolbar and menu
// in agreement.
const QHash<QByteArray, VLCommandRule> &libraryToolbarRules()
{
    static const QHash<QByteArray, VLCommandRule> rules = {
        {"newItem", [](const VLLibraryCommandState &s) { return s.arrayCanAdd; }},
        {"removeSelectedItems", [](const VLLibraryCommandState &s) { return s.itemListShows && s.arrayCanRemove; }},
        {"editSelectedItems",
         [](const VLLibraryCommandState &s) { return s.itemListShows && s.arrayCanEditSelection; }},
        {"remove", [](const VLLibraryCommandState &s) { return s.sidebarCanRemove; }},
        {"reloadFeed", [](const VLLibraryCommandState &s) { return s.hasFeed; }},
        {"publish", [](const VLLibraryCommandState &s) { return s.hasFeed; }},
        {"validate", [](const VLLibraryCommandState &s) { return s.hasFeed; }},
    };
    return rules;
}

// A missing name counts as available, and the end() test comes first so that no missing rule is
// called. For example, "duplicate" has a menu rule but no toolbar rule: with a default state the
// menu answers false and the toolbar true. A misspelt name likewise yields true.
bool applyLibraryRule(const QHash<QByteArray, VLCommandRule> &rules, const QByteArray &name,
                      const VLLibraryCommandState &state)
{
    const auto rule = rules.constFind(name);
    return rule == rules.cend() || (*rule)(state);
}

} // namespace

bool VLLibraryCommandValidation::validateMenuItem(const QByteArray &action, const VLLibraryCommandState &state)
{
    return applyLibraryRule(libraryMenuRules(), action, state);
}

bool VLLibraryCommandValidation::validateToolbarItem(const QByteArray &action, const VLLibraryCommandState &state)
{
    return applyLibraryRule(libraryToolbarRules(), action, state);
}

// Unlike libraryPredicate(), this lookup accepts names outside the table and answers true for
// them.
bool VLLibraryCommandValidation::predicate(const QByteArray &name, const VLLibraryCommandState &state)
{
    return applyLibraryRule(libraryPredicateRules(), name, state);
}
