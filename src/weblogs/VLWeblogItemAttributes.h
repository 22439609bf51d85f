#pragma once

#include "platform/VLCoding.h"

#include <QStringList>

#include <memory>

class VLFeedItem;
class VLKeyedArchiver;
class VLKeyedUnarchiver;
class VLUndoManager;

// The item's blog tags, posted with it to the feed's weblog; not written to the feed file.
class VLWeblogItemAttributes : public VLCoding
{
public:
    // "VLWeblogItemAttributes", the class name in keyed archives.
    static const QString ClassName;

    VLWeblogItemAttributes() = default;
    VLWeblogItemAttributes(const VLWeblogItemAttributes &) = delete;
    VLWeblogItemAttributes &operator=(const VLWeblogItemAttributes &) = delete;

    const QStringList &tags() const { return m_tags; }
    void setTags(const QStringList &tags) { m_tags = tags; }
    // setTags with a new list: the current tags and the tag at the end.
    void addTag(const QString &tag) { setTags(m_tags + QStringList{tag}); }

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
