/*
 * Keeps an item's tags, makes their changes undoable and passes them on to the weblog of the
 * item's feed. addTag and removeTag both go through setTags, which alone registers undo, tells the
 * item and reaches the weblog. copy and initWithCoder fill the list directly, so neither causes
 * those effects.
 */
#include "VLWeblogItemAttributes.h"

#include "model/VLFeed.h"
#include "model/VLFeedAttributes.h"
#include "model/VLFeedItem.h"
#include "model/VLUndoableChange.h"
#include "platform/VLCodingRegistry.h"
#include "platform/VLKeyedArchiver.h"
#include "platform/VLKeyedUnarchiver.h"
#include "weblogs/VLWeblog.h"

const QString VLWeblogItemAttributes::ClassName = QStringLiteral("VLWeblogItemAttributes");

namespace {

const QString TagsKey = QStringLiteral("tags");

} // namespace

void VLWeblogItemAttributes::setTags(const QStringList &tags)
{
    // The comparison minds order: "a", "b" against "b", "a" is a change. Removing a tag that is
    // not in the list ends here, without an undo step.
    if (tags == m_tags)
        return;
    // Must run before the assignment, while m_tags is still the old list. Undo calls setTags
    // again, which registers the opposite change and so provides redo. The weak pointer keeps the
    // undo step from owning this object.
    VLUndoableChange::registerInverse<VLWeblogItemAttributes>(
        m_undoManager, weak_from_this(), [old = m_tags](VLWeblogItemAttributes &self) { self.setTags(old); },
        QT_TRANSLATE_NOOP("VLItemAttributes", "Set Tags"));
    m_tags = tags;

    // The new list is already stored, so an item that reads the tags during this call sees it.
    const std::shared_ptr<VLFeedItem> item = feedItem();
    if (item)
        item->itemValuesDidChange();
    const std::shared_ptr<VLFeed> feed = item ? item->feed() : nullptr;
    const std::shared_ptr<VLWeblog> weblog =
        feed && feed->feedAttributes() ? feed->feedAttributes()->weblog() : nullptr;
    if (!weblog)
        return;
    // Tags are only added here, so undoing a change does not take them out of the weblog again.
    for (const QString &tag : tags)
        weblog->addTag(tag);
}

void VLWeblogItemAttributes::removeTag(const QString &tag)
{
    QStringList tags = m_tags;
    tags.removeAll(tag);
    setTags(tags);
}

std::shared_ptr<VLWeblogItemAttributes> VLWeblogItemAttributes::copy() const
{
    auto copy = std::make_shared<VLWeblogItemAttributes>();
    copy->m_tags = m_tags;
    copy->m_undoManager = m_undoManager;
    return copy;
}

void VLWeblogItemAttributes::encodeWithCoder(VLKeyedArchiver &coder) const
{
    QVariantList tags;
    tags.reserve(m_tags.size());
    for (const QString &tag : m_tags)
        tags.append(tag);
    coder.encodeArray(TagsKey, tags);
}

std::shared_ptr<VLWeblogItemAttributes> VLWeblogItemAttributes::initWithCoder(VLKeyedUnarchiver &coder)
{
    auto attributes = std::make_shared<VLWeblogItemAttributes>();
    const QVariantList tags = coder.decodeArrayForKey(TagsKey);
    attributes->m_tags.reserve(tags.size());
    for (const QVariant &tag : tags) {
        // One bad value rejects the whole object, unlike VLWeblogEntry, which skips such values.
        if (tag.typeId() != QMetaType::QString) {
            coder.failWithReason(QStringLiteral("A tag of the weblog attributes is not a string."));
            return nullptr;
        }
        attributes->m_tags.append(tag.toString());
    }
    return attributes;
}

void VLWeblogItemAttributes::registerCodingClass()
{
    VLCodingRegistry::registerClass(ClassName, {ClassName, QStringLiteral("NSObject")},
                                    [](VLKeyedUnarchiver &coder) { return initWithCoder(coder); });
}
