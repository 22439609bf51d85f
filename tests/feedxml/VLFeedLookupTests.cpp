/*
 * Checks that a feed's lookups by GUID and by category name keep agreeing with its lists while
 * both are changed. Each test builds a fresh feed, alters the list through the feed and then the
 * entries themselves through their own setters, and repeats the lookups after the changes. The
 * second kind of change matters most, because the feed gets no call when an item or category is
 * renamed.
 */
#include "model/VLCategory.h"
#include "model/VLFeed.h"
#include "model/VLFeedItem.h"
#include "model/VLLibraryManager.h"
#include "platform/VLUndoManager.h"

#include <gtest/gtest.h>

namespace {

// The feed answers these lookups from tables; the tables must never answer differently from a scan of
// the lists, whatever changed since they were built.
std::shared_ptr<VLFeedItem> itemWithGUID(const std::shared_ptr<VLFeed> &feed, const QString &guid)
{
    auto item = VLFeedItem::initWithFeed(feed);
    item->setGuid(guid);
    return item;
}

TEST(VLFeedLookupTest, ItemWithGUIDFollowsListChangesAndRenamedItems)
{
    // The pause object must stay in scope for the whole test, so that the changes below are made
    // while undo registration is paused.
    const VLUndoRegistrationPause pause(VLLibraryManager::undoManager());
    auto feed = VLLibraryObject::create<VLFeed>();
    const auto a = itemWithGUID(feed, QStringLiteral("a"));
    const auto b = itemWithGUID(feed, QStringLiteral("b"));
    feed->insertObjectInItemsAtIndex(a, 0);
    feed->insertObjectInItemsAtIndex(b, 1);
    EXPECT_EQ(feed->itemWithGUID(QStringLiteral("b")), b);
    EXPECT_EQ(feed->itemWithGUID(QString()), nullptr);

    // A second item with the GUID in front: the first one in the list answers.
    const auto b2 = itemWithGUID(feed, QStringLiteral("b"));
    feed->insertObjectInItemsAtIndex(b2, 0);
    EXPECT_EQ(feed->itemWithGUID(QStringLiteral("b")), b2);
    // Index 0 holds b2, so taking it out leaves b as the first item with this GUID.
    feed->removeObjectFromItemsAtIndex(0);
    EXPECT_EQ(feed->itemWithGUID(QStringLiteral("b")), b);

    // A GUID changed on the item itself, which the feed does not hear of.
    b->setGuid(QStringLiteral("c"));
    // Both directions are checked: the old GUID must stop matching and the new one must start to.
    EXPECT_EQ(feed->itemWithGUID(QStringLiteral("b")), nullptr);
    EXPECT_EQ(feed->itemWithGUID(QStringLiteral("c")), b);
    feed->removeAllItems();
    EXPECT_EQ(feed->itemWithGUID(QStringLiteral("a")), nullptr);
}

TEST(VLFeedLookupTest, ItemCategoryLookupsFollowListChangesAndRenamedCategories)
{
    const VLUndoRegistrationPause pause(VLLibraryManager::undoManager());
    auto feed = VLLibraryObject::create<VLFeed>();
    const auto plain = VLCategory::categoryWithName(QStringLiteral("News"), QString());
    const auto withDomain = VLCategory::categoryWithName(QStringLiteral("News"), QStringLiteral("d"));
    feed->addItemCategory(withDomain);
    feed->addItemCategory(plain);
    // Without a domain argument the first category of that name answers, whatever its domain;
    // withDomain was added first.
    EXPECT_EQ(feed->itemCategoryWithName(QStringLiteral("News")), withDomain);
    // A null domain passed explicitly is a condition, not a wildcard: it skips withDomain, which
    // comes earlier in the list, and finds plain.
    EXPECT_EQ(feed->itemCategoryWithName(QStringLiteral("News"), QString()), plain);
    EXPECT_EQ(feed->itemCategoryWithName(QStringLiteral("News"), QStringLiteral("d")), withDomain);
    EXPECT_EQ(feed->itemCategoryWithName(QStringLiteral("Sport"), QString()), nullptr);

    withDomain->setName(QStringLiteral("Sport"));
    // The list is now Sport/d, News, so the name alone has to move on to plain.
    EXPECT_EQ(feed->itemCategoryWithName(QStringLiteral("News")), plain);
    EXPECT_EQ(feed->itemCategoryWithName(QStringLiteral("Sport"), QStringLiteral("d")), withDomain);
    plain->setDomain(QStringLiteral("e"));
    EXPECT_EQ(feed->itemCategoryWithName(QStringLiteral("News"), QString()), nullptr);
    EXPECT_EQ(feed->itemCategoryWithName(QStringLiteral("News"), QStringLiteral("e")), plain);

    const auto front = VLCategory::categoryWithName(QStringLiteral("News"), QStringLiteral("e"));
    feed->insertObjectInItemCategoriesAtIndex(front, 0);
    EXPECT_EQ(feed->itemCategoryWithName(QStringLiteral("News"), QStringLiteral("e")), front);
    feed->removeItemCategory(front);
    EXPECT_EQ(feed->itemCategoryWithName(QStringLiteral("News"), QStringLiteral("e")), plain)
        << "removing by name and domain takes the first equal one";
    // Three categories less the one removed: withDomain and plain remain.
    EXPECT_EQ(feed->itemCategories().size(), 2);
}

} // namespace
