#pragma once

#include "model/VLValidationErrors.h"
#include "platform/VLCoding.h"

#include <QString>
#include <QUrl>
#include <QVariant>

#include <memory>

class VLFeedItem;
class VLKeyedArchiver;
class VLKeyedUnarchiver;
class VLUndoManager;

// The RSS "enclosure" of an item: the address, byte size and MIME type of the media file an episode or a
// release carries. Owned by its item, which it points back to weakly; changes never save anything, the
// item's feed does. Main thread only.
class VLItemEnclosure : public VLCoding
{
public:
    // "VLItemEnclosure", the class name in keyed archives.
    static const QString ClassName;

    VLItemEnclosure() = default;
    ~VLItemEnclosure() override = default;
    VLItemEnclosure(const VLItemEnclosure &) = delete;
    VLItemEnclosure &operator=(const VLItemEnclosure &) = delete;

    const QUrl &url() const { return m_url; }
    void setURL(const QUrl &url) { m_url = url; }
    // The MIME type, such as "audio/mpeg".
    const QString &type() const { return m_type; }
    void setType(const QString &type) { m_type = type; }
    // Bytes; 0 when not given.
    quint64 length() const { return m_length; }
    void setLength(quint64 length) { m_length = length; }

    std::shared_ptr<VLFeedItem> feedItem() const { return m_feedItem.lock(); }
    void setFeedItem(const std::shared_ptr<VLFeedItem> &feedItem) { m_feedItem = feedItem; }
    // The item editor's undo manager, handed over by the item; none while the item is not edited.
    VLUndoManager *undoManager() const { return m_undoManager; }
    void setUndoManager(VLUndoManager *undoManager) { m_undoManager = undoManager; }

    // No URL, length 0 and an empty type.
    virtual bool isEmpty() const;
    // Adds nothing and answers YES until the enclosure's checks are built.
    virtual bool isValid(VLValidationErrors &errors);

    // A new enclosure of the receiver's own class with its values; no item, no undo manager.
    virtual std::shared_ptr<VLItemEnclosure> copy() const;

    // Template defaults: "url", "type", "length"; other keys are logged and ignored.
    virtual void setValueForKey(const QString &key, const QVariant &value);

    QString className() const override { return ClassName; }
    // "url", "type", "length".
    void encodeWithCoder(VLKeyedArchiver &coder) const override;
    static std::shared_ptr<VLItemEnclosure> initWithCoder(VLKeyedUnarchiver &coder);
    static void registerCodingClass();

protected:
    // The values a copy and a subclass's copy take over.
    void copyValuesTo(VLItemEnclosure &copy) const;
    // Reads the archive keys of this class into the receiver.
    void decodeValues(VLKeyedUnarchiver &coder);

private:
    QUrl m_url;
    QString m_type;
    quint64 m_length = 0;
    std::weak_ptr<VLFeedItem> m_feedItem;
    VLUndoManager *m_undoManager = nullptr;
};
