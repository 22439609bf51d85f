/*
 * Builds feeds, items and errors in memory for the display tests. validFeed() makes the sound
 * base, invalidFeed() spoils some of its fields and then validates it, and itemOfNewFeed() puts a
 * single item into an otherwise empty feed. registerErrorTransformers() stands apart: it has to
 * run before a controller looks the transformer up by its name.
 */
#include "VLValidationDisplayFixtures.h"

#include "controls/VLItemCategoriesErrorDictionaryToErrorTransformer.h"
#include "model/VLFeed.h"
#include "model/VLFeedImage.h"
#include "model/VLFeedItem.h"
#include "platform/VLValueTransformer.h"

#include <QUrl>

namespace VLValidationDisplayFixtures {

std::shared_ptr<VLFeed> validFeed(int itemCount)
{
    auto feed = VLLibraryObject::create<VLFeed>();
    feed->setIsLoaded(true);
    feed->setTitle(QStringLiteral("Feed"));
    feed->setLink(QUrl(QStringLiteral("https://example.com/")));
    feed->setDescriptionText(QStringLiteral("Description"));
    for (int number = 1; number <= itemCount; ++number) {
        auto item = VLFeedItem::initWithFeed(feed);
        item->setTitle(QStringLiteral("Item %1").arg(number));
        // Using the current count as the index appends, so "Item 3" sits at index 2.
        feed->insertObjectInItemsAtIndex(item, feed->countOfItems());
    }
    return feed;
}

std::shared_ptr<VLFeed> invalidFeed()
{
    auto feed = validFeed(10);
    feed->setTitle(QString());
    feed->setWebMaster(QStringLiteral("the webmaster"));
    feed->image()->setTitle(QStringLiteral("Logo"));
    feed->image()->setLink(feed->link());
    // Item numbers count from 1 and indexes from 0, so this clears the titles at indexes 1 and 9.
    for (const qsizetype number : {2, 10})
        feed->objectInItemsAtIndex(number - 1)->setTitle(QString());
    // Validation comes after the last change, because errors found earlier would not cover the
    // fields spoiled above.
    feed->validate();
    return feed;
}

std::shared_ptr<VLFeedItem> itemOfNewFeed(const QString &title)
{
    auto feed = validFeed();
    auto item = VLFeedItem::initWithFeed(feed);
    item->setTitle(title);
    feed->insertObjectInItemsAtIndex(item, 0);
    return item;
}

VLError validationError(const QString &description, const QString &failureReason)
{
    return VLError::withDescription(QStringLiteral("Feed"), 20001, description, failureReason);
}

void registerErrorTransformers()
{
    VLValueTransformer::setValueTransformerForName(
        QStringLiteral("VLItemCategoriesErrorDictionaryToErrorTransformer"),
        VLItemCategoriesErrorDictionaryToErrorTransformer::transformedValue);
}

} // namespace VLValidationDisplayFixtures
