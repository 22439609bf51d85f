#pragma once

class VLFeed;
class VLWeblog;

// Brings a feed that posts to a weblog in line with the weblog's categories and tags: every category of
// the weblog becomes an item category of the feed (its web address as domain when it has one; names
// compare exactly), and every name the weblog knows as a tag moves from the items' categories to their
// weblog tags, the category then leaving the feed. A fetch in the background is nothing the user did: the
// merge registers no undo step, and the feed file is written once when anything changed.
namespace VLWeblogCategoryMerge {

// YES when the feed changed.
bool mergeWeblogIntoFeed(const VLWeblog &weblog, VLFeed &feed);

} // namespace VLWeblogCategoryMerge
