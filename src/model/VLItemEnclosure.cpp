#include "VLItemEnclosure.h"

#include "model/VLTemplateKeyTable.h"
#include "platform/VLCodingRegistry.h"
#include "platform/VLKeyedArchiver.h"
#include "platform/VLKeyedUnarchiver.h"

const QString VLItemEnclosure::ClassName = QStringLiteral("VLItemEnclosure");

namespace {

const QString URLKey = QStringLiteral("url");
const QString TypeKey = QStringLiteral("type");
const QString LengthKey = QStringLiteral("length");

} // namespace

bool VLItemEnclosure::isEmpty() const
{
    return m_url.isEmpty() && m_length == 0 && m_type.isEmpty();
}

bool VLItemEnclosure::isValid(VLValidationErrors &errors)
{
    Q_UNUSED(errors);
    return true;
}

std::shared_ptr<VLItemEnclosure> VLItemEnclosure::copy() const
{
    auto copy = std::make_shared<VLItemEnclosure>();
    copyValuesTo(*copy);
    return copy;
}

void VLItemEnclosure::copyValuesTo(VLItemEnclosure &copy) const
{
    copy.setURL(m_url);
    copy.setType(m_type);
    copy.setLength(m_length);
}

void VLItemEnclosure::setValueForKey(const QString &key, const QVariant &value)
{
    using Table = VLTemplateKeyTable<VLItemEnclosure>;
    static const Table table{
        Table::key(URLKey, &VLItemEnclosure::setURL),
        Table::key(TypeKey, &VLItemEnclosure::setType),
        Table::key(LengthKey, &VLItemEnclosure::setLength),
    };
    if (!table.setValueForKey(*this, key, value))
        Table::logUnknownKey(key);
}

void VLItemEnclosure::encodeWithCoder(VLKeyedArchiver &coder) const
{
    coder.encodeURL(URLKey, m_url);
    coder.encodeString(TypeKey, m_type);
    // Stored signed; the unsigned value comes back bit for bit.
    coder.encodeInt64(LengthKey, qint64(m_length));
}

void VLItemEnclosure::decodeValues(VLKeyedUnarchiver &coder)
{
    m_url = coder.decodeURLForKey(URLKey);
    m_type = coder.decodeStringForKey(TypeKey);
    m_length = quint64(coder.decodeInt64ForKey(LengthKey));
}

std::shared_ptr<VLItemEnclosure> VLItemEnclosure::initWithCoder(VLKeyedUnarchiver &coder)
{
    auto enclosure = std::make_shared<VLItemEnclosure>();
    enclosure->decodeValues(coder);
    return enclosure;
}

void VLItemEnclosure::registerCodingClass()
{
    VLCodingRegistry::registerClass(ClassName, {ClassName, QStringLiteral("NSObject")},
                                    [](VLKeyedUnarchiver &coder) { return initWithCoder(coder); });
}
