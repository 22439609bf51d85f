#include "VLSparkleItemEnclosure.h"

#include "model/VLTemplateKeyTable.h"
#include "platform/VLCodingRegistry.h"
#include "platform/VLKeyedArchiver.h"
#include "platform/VLKeyedUnarchiver.h"

const QString VLSparkleItemEnclosure::ClassName = QStringLiteral("VLSparkleItemEnclosure");

namespace {

const QString VersionKey = QStringLiteral("version");
const QString ShortVersionStringKey = QStringLiteral("shortVersionString");
const QString DSASignatureKey = QStringLiteral("DSASignature");
const QString EdDSASignatureKey = QStringLiteral("edDSASignature");
const QString DeltaFromKey = QStringLiteral("deltaFrom");
const QString OperatingSystemKey = QStringLiteral("operatingSystem");

// What a conversion keeps: the base values, the editor's undo manager and the owning item.
void takeEnclosureValues(VLItemEnclosure &target, const VLItemEnclosure &source)
{
    target.setURL(source.url());
    target.setType(source.type());
    target.setLength(source.length());
    target.setUndoManager(source.undoManager());
    target.setFeedItem(source.feedItem());
}

} // namespace

std::shared_ptr<VLSparkleItemEnclosure>
VLSparkleItemEnclosure::sparkleEnclosureWithEnclosure(const std::shared_ptr<VLItemEnclosure> &enclosure)
{
    if (!enclosure)
        return nullptr;
    if (auto sparkleEnclosure = std::dynamic_pointer_cast<VLSparkleItemEnclosure>(enclosure))
        return sparkleEnclosure;
    auto sparkleEnclosure = std::make_shared<VLSparkleItemEnclosure>();
    takeEnclosureValues(*sparkleEnclosure, *enclosure);
    return sparkleEnclosure;
}

std::shared_ptr<VLItemEnclosure>
VLSparkleItemEnclosure::itemEnclosureWithSparkleEnclosure(const std::shared_ptr<VLItemEnclosure> &enclosure)
{
    if (!std::dynamic_pointer_cast<VLSparkleItemEnclosure>(enclosure))
        return enclosure;
    auto plainEnclosure = std::make_shared<VLItemEnclosure>();
    takeEnclosureValues(*plainEnclosure, *enclosure);
    return plainEnclosure;
}

bool VLSparkleItemEnclosure::isEmpty() const
{
    return VLItemEnclosure::isEmpty() && m_version.isEmpty() && m_shortVersionString.isEmpty() &&
           m_DSASignature.isEmpty() && m_edDSASignature.isEmpty() && m_deltaFrom.isEmpty() &&
           m_operatingSystem.isEmpty();
}

std::shared_ptr<VLItemEnclosure> VLSparkleItemEnclosure::copy() const
{
    auto copy = std::make_shared<VLSparkleItemEnclosure>();
    copyValuesTo(*copy);
    copy->setVersion(m_version);
    copy->setShortVersionString(m_shortVersionString);
    copy->setDSASignature(m_DSASignature);
    copy->setEdDSASignature(m_edDSASignature);
    copy->setDeltaFrom(m_deltaFrom);
    copy->setOperatingSystem(m_operatingSystem);
    return copy;
}

void VLSparkleItemEnclosure::setValueForKey(const QString &key, const QVariant &value)
{
    using Table = VLTemplateKeyTable<VLSparkleItemEnclosure>;
    static const Table table{
        Table::key(VersionKey, &VLSparkleItemEnclosure::setVersion),
        Table::key(ShortVersionStringKey, &VLSparkleItemEnclosure::setShortVersionString),
        Table::key(DSASignatureKey, &VLSparkleItemEnclosure::setDSASignature),
        Table::key(EdDSASignatureKey, &VLSparkleItemEnclosure::setEdDSASignature),
        Table::key(DeltaFromKey, &VLSparkleItemEnclosure::setDeltaFrom),
        Table::key(OperatingSystemKey, &VLSparkleItemEnclosure::setOperatingSystem),
    };
    if (!table.setValueForKey(*this, key, value))
        VLItemEnclosure::setValueForKey(key, value);
}

void VLSparkleItemEnclosure::encodeWithCoder(VLKeyedArchiver &coder) const
{
    VLItemEnclosure::encodeWithCoder(coder);
    coder.encodeString(VersionKey, m_version);
    coder.encodeString(ShortVersionStringKey, m_shortVersionString);
    coder.encodeString(DSASignatureKey, m_DSASignature);
    coder.encodeString(EdDSASignatureKey, m_edDSASignature);
    coder.encodeString(DeltaFromKey, m_deltaFrom);
    coder.encodeString(OperatingSystemKey, m_operatingSystem);
}

std::shared_ptr<VLSparkleItemEnclosure> VLSparkleItemEnclosure::initWithCoder(VLKeyedUnarchiver &coder)
{
    auto enclosure = std::make_shared<VLSparkleItemEnclosure>();
    enclosure->decodeValues(coder);
    enclosure->m_version = coder.decodeStringForKey(VersionKey);
    enclosure->m_shortVersionString = coder.decodeStringForKey(ShortVersionStringKey);
    enclosure->m_DSASignature = coder.decodeStringForKey(DSASignatureKey);
    enclosure->m_edDSASignature = coder.decodeStringForKey(EdDSASignatureKey);
    enclosure->m_deltaFrom = coder.decodeStringForKey(DeltaFromKey);
    enclosure->m_operatingSystem = coder.decodeStringForKey(OperatingSystemKey);
    return enclosure;
}

void VLSparkleItemEnclosure::registerCodingClass()
{
    VLCodingRegistry::registerClass(ClassName,
                                    {ClassName, VLItemEnclosure::ClassName, QStringLiteral("NSObject")},
                                    [](VLKeyedUnarchiver &coder) { return initWithCoder(coder); });
}
