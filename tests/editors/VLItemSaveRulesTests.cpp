/*
 * Checks which validation errors are dropped and which empty fields are reported when an item is
 * saved. One test passes hand-made errors through removeTransientErrors, which edits them in place
 * according to the state of the item and its feed. The other turns on the feed's warnings, reads
 * the names of the empty fields and builds the alert from those names. No validation is run, so
 * each result depends on the given keys and settings alone.
 */
#include "../model/VLLibraryTestFixture.h"

#include "editors/VLItemSaveRules.h"
#include "model/VLItemEnclosure.h"
#include "weblogs/VLWeblog.h"

namespace {

class VLItemSaveRulesTests : public VLLibraryTestFixture
{
protected:
    void SetUp() override
    {
        VLLibraryTestFixture::SetUp();
        m_library = installNewLibrary(true);
        m_feed = addFeed(*m_library->rootFolder());
    }

    // Gives each key the same placeholder error, since the tests compare keys and not messages.
    // The result can itself be the value of a key, which is how the errors of an enclosure are
    // nested.
    static VLValidationErrors errorsFor(std::initializer_list<const char *> keys)
    {
        VLValidationErrors errors;
        for (const char *key : keys)
            VLValidation::addError(errors, QString::fromLatin1(key), VLError(QStringLiteral("Test"), 1));
        return errors;
    }

    std::shared_ptr<VLLibrary> m_library;
    std::shared_ptr<VLFeed> m_feed;
};

TEST_F(VLItemSaveRulesTests, TransientErrorsGoWhileRealOnesStay)
{
    const std::shared_ptr<VLFeedItem> item = VLFeedItem::initWithFeed(m_feed);
    VLValidationErrors errors = errorsFor({"title", "source", "sourceURL", "author"});
    // The new item's enclosure has no type, so "type" is dropped. "url" stays, and with it the
    // "enclosure" key that holds it.
    errors.insert(QStringLiteral("enclosure"), errorsFor({"type", "url"}));
    VLItemSaveRules::removeTransientErrors(errors, *item);
    EXPECT_EQ(errors.keys(), (QStringList{QStringLiteral("author"), QStringLiteral("enclosure")}));
    EXPECT_EQ(VLValidation::errorsForKey(errors, QStringLiteral("enclosure")).keys(), QStringList{QStringLiteral("url")})
        << "an enclosure without a type loses only the type's error";

    // With a type, its error is real.
    item->enclosure()->setType(QStringLiteral("audio/mpeg"));
    errors = {{QStringLiteral("enclosure"), errorsFor({"type"})}};
    VLItemSaveRules::removeTransientErrors(errors, *item);
    EXPECT_TRUE(errors.contains(QStringLiteral("enclosure")));

    // An appcast's enclosure without an address is not yet an enclosure at all.
    m_feed->setUseSparkleExtension(true);
    const std::shared_ptr<VLFeedItem> update = VLFeedItem::initWithFeed(m_feed);
    errors = {{QStringLiteral("enclosure"), errorsFor({"url", "version"})}};
    VLItemSaveRules::removeTransientErrors(errors, *update);
    // Both nested errors go, and the "enclosure" key must go with them. An empty map left under it
    // would still count as an error here.
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(VLItemSaveRulesTests, EmptyFieldsAreNamedInOrderAndAWeblogNeedsNoLink)
{
    const std::shared_ptr<VLFeedItem> item = VLFeedItem::initWithFeed(m_feed);
    VLFeedAttributes &settings = *m_feed->feedAttributes();
    EXPECT_TRUE(VLItemSaveRules::emptyRequiredFieldNames(*item).isEmpty()) << "nothing is required by default";
    settings.setWarnWhenItemTitleEmpty(true);
    settings.setWarnWhenItemLinkEmpty(true);
    settings.setWarnWhenItemDescriptionEmpty(true);
    const QStringList all = VLItemSaveRules::emptyRequiredFieldNames(*item);
    EXPECT_EQ(all, (QStringList{QStringLiteral("Title"), QStringLiteral("Article Link"), QStringLiteral("Description")}));
    const VLAlert several = VLItemSaveRules::emptyFieldsAlert(all);
    EXPECT_EQ(several.messageText, QStringLiteral("The item cannot be saved because some of the fields are empty."));
    EXPECT_EQ(several.informativeText,
              QStringLiteral("Fill out the following fields and try again: Title, Article Link, Description."));

    // The link warning is still on and the link still empty, but a feed with a weblog does not
    // report it. With the title filled in, Description is the one name left.
    settings.setWeblog(VLLibraryObject::create<VLWeblog>());
    item->setTitle(QStringLiteral("Title"));
    const QStringList one = VLItemSaveRules::emptyRequiredFieldNames(*item);
    EXPECT_EQ(one, QStringList{QStringLiteral("Description")});
    const VLAlert single = VLItemSaveRules::emptyFieldsAlert(one);
    // A single name moves into the message itself, while several names are listed in the
    // informative text.
    EXPECT_EQ(single.messageText, QStringLiteral("The item cannot be saved because Description is empty."));
    EXPECT_EQ(single.informativeText, QStringLiteral("Fill out the field and try again."));
}

} // namespace
