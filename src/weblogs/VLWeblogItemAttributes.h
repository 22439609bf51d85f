#pragma once

#include "platform/VLCoding.h"

#include <QStringList>

#include <memory>

class VLFeedItem;
class VLKeyedArchiver;
class VLKeyedUnarchiver;
class VLUndoManager;

// The item's blog tags, posted with it to the feed's weblog; the feed file carries them as plain categories.
class VLWeblogItemAttributes : public VLCoding, public std::enable_shared_from_this<VLWeblogItemAttributes>
{
public:
    // "VLWeblogItemAttributes", the class name in keyed archives.
    static const QString ClassName;

    VLWeblogItemAttributes() = default;
    VLWeblogItemAttributes(const VLWeblogItemAttributes &) = delete;
    VLWeblogItemAttributes &operator=(const VLWeblogItemAttributes &) = delete;

    const QStringList &tags() const { return m_tags; }
    // Undoable: "Set Tags"; an equal list changes nothing. Tags the feed's weblog does not know yet are
    // added to it, so that they are offered for the feed's other items.
    void setTags(const QStringList &tags);
    // setTags with a new list: the current tags and the tag at the end.
    void addTag(const QString &tag) { setTags(m_tags + QStringList{tag}); }
    // setTags with a new list: the current tags without any entry equal to the tag.
    void removeTag(const QString &tag);

    // Both only store their argument (the item does not hand its undo manager on here).
    std::shared_ptr<VLFeedItem> feedItem() const { return m_feedItem.lock(); }
    void setFeedItem(const std::shared_ptr<VLFeedItem> &feedItem) { m_feedItem = feedItem; }
    VLUndoManager *undoManager() const { return m_undoManager; }
    void setUndoManager(VLUndoManager *undoManager) { m_undoManager = undoManager; }

    // A new object with the tags and the same undo manager; no item.
    std::shared_ptr<VLWeblogItemAttributes> copy() const;

    QString className() const override { return ClassName; }
    // "tags", an array of strings.
    void encodeWithCoder(VLKeyedArchiver &coder) const override;
    static std::shared_ptr<VLWeblogItemAttributes> initWithCoder(VLKeyedUnarchiver &coder);
    static void registerCodingClass();

private:
    QStringList m_tags;
    std::weak_ptr<VLFeedItem> m_feedItem;
    VLUndoManager *m_undoManager = nullptr;
};
