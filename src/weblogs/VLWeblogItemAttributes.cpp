#include "VLWeblogItemAttributes.h"

#include "platform/VLCodingRegistry.h"
#include "platform/VLKeyedArchiver.h"
#include "platform/VLKeyedUnarchiver.h"

const QString VLWeblogItemAttributes::ClassName = QStringLiteral("VLWeblogItemAttributes");

namespace {

const QString TagsKey = QStringLiteral("tags");

} // namespace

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
