#pragma once

#include "model/VLValidationErrors.h"
#include "publishing/VLFileUpload.h"

#include <QtGlobal>

class VLFeed;
class VLFeedItem;

// How one validation of a feed checks its items. An item's last check is kept with it (VLFeedItemKept)
// until one of its values changes, so a validation after a save checks only the items changed since.
// What is kept names the form of the check: the extensions the feed uses and the feed settings the item
// checks read (https enclosures, the appcast's framework version and signing key). The enclosure's upload
// record is checked every time, since its check looks at the file on disk; an item whose artwork has an
// upload record is checked whole every time (VLFeedItemKept::canKeep).
class VLFeedItemChecking
{
public:
    explicit VLFeedItemChecking(const VLFeed &feed);

    // What VLFeedItem::isValid adds to a fresh dictionary, and its answer.
    bool checkItem(VLFeedItem &item, VLValidationErrors &errors) const;

private:
    quint64 m_form = 0;
    // Asked at most once per validation, for the upload records of every item.
    VLUploadLibraryLocation m_libraryLocation;
};
