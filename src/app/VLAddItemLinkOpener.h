#pragma once

#include <memory>

class VLFeed;
struct VLAddItemLink;

// Acts on an "x-velmor" link: makes the item in the feed the link names, or else in the selected one.
// With "VLOpenAddedLinksInEditor" on the item opens in an editor and reaches the feed when the user saves
// it; otherwise the user confirms the addition first, since any web page can open such a link.
class VLAddItemLinkOpener
{
public:
    static void openLink(const VLAddItemLink &link, const std::shared_ptr<VLFeed> &selectedFeed);
};
