#pragma once

#include "platform/VLError.h"
#include "platform/VLUndoManager.h"
#include "platform/VLXML.h"

#include <QByteArray>

#include <optional>

class VLFeed;

// What every read of feed data shares (the RSS and the Atom half of VLFeedXMLReader). A scope object
// spans one read: undo registration is off meanwhile, because a read is no step of the user's and
// registering costs time for every item, and however the scope is left, exceptions included, the
// application's undo history is emptied and the feed's isLoaded becomes the read's result.
class VLFeedReadScope
{
public:
    explicit VLFeedReadScope(VLFeed &feed);
    ~VLFeedReadScope();
    VLFeedReadScope(const VLFeedReadScope &) = delete;
    VLFeedReadScope &operator=(const VLFeedReadScope &) = delete;

    bool succeeded() const { return m_succeeded; }
    void setSucceeded(bool succeeded) { m_succeeded = succeeded; }

    // While the readers append to a feed nothing renames its items or categories, so a miss of the feed's
    // lookup tables is final (see VLFeed::m_lookupMissesTrusted) for the lifetime of this object.
    class TrustedLookups
    {
    public:
        explicit TrustedLookups(VLFeed &feed);
        ~TrustedLookups();
        TrustedLookups(const TrustedLookups &) = delete;
        TrustedLookups &operator=(const TrustedLookups &) = delete;

    private:
        VLFeed &m_feed;
    };

    // The data parsed in the mode, its namespace prefixes renamed to ours, so that a file binding a known
    // namespace to a prefix of its own reads like one of ours.
    static std::optional<VLXMLDocument> parse(const QByteArray &data, VLXMLDocument::ParseMode mode,
                                              VLError *error);
    // An error of VLFeedXMLReader::ErrorDomain with its translated description.
    static VLError readError(qint64 code, const char *description);

private:
    VLFeed &m_feed;
    bool m_succeeded = false;
    VLUndoRegistrationPause m_undoRegistrationPause;
};
