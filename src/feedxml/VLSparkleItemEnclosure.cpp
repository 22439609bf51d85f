/*
 * Extends a plain item enclosure with six appcast strings and converts between the two kinds, the
 * feed XML and keyed archives. One table, appcastValues, ties each string's key, XML attribute
 * name and field together and drives attribute reading, attribute writing and lookup by key.
 * Parsing takes the enclosure's own attributes first; readItemLevelVersionsFromElement has to run
 * after that, since it fills only what is still null. Null and empty therefore mean different
 * things while reading, though validation and writing treat both as not set. Validation also
 * follows the owning item to its feed's settings, so its result can change without an edit to the
 * enclosure.
 */
#include "VLSparkleItemEnclosure.h"

#include "feedxml/VLFeedNamespaces.h"
#include "feedxml/VLSparkleSettings.h"
#include "model/VLFeed.h"
#include "model/VLFeedAttributes.h"
#include "model/VLFeedItem.h"
#include "model/VLTemplateKeyTable.h"
#include "model/VLUndoableChange.h"
#include "platform/VLCodingRegistry.h"
#include "platform/VLKeyedArchiver.h"
#include "platform/VLKeyedUnarchiver.h"
#include "platform/VLLog.h"
#include "platform/VLXML.h"
#include "platform/VLXMLWriter.h"

#include <QCoreApplication>

const QString VLSparkleItemEnclosure::ClassName = QStringLiteral("VLSparkleItemEnclosure");
const QString VLSparkleItemEnclosure::ErrorDomain = QStringLiteral("Sparkle");

namespace {

// These keys serve both the archive and the editor's access by key. Some differ from the XML
// attribute names, so they must not be used for parsing or writing the feed.
const QString VersionKey = QStringLiteral("version");
const QString ShortVersionStringKey = QStringLiteral("shortVersionString");
const QString DSASignatureKey = QStringLiteral("DSASignature");
const QString EdDSASignatureKey = QStringLiteral("edDSASignature");
const QString DeltaFromKey = QStringLiteral("deltaFrom");
const QString OperatingSystemKey = QStringLiteral("operatingSystem");

QString sparkleAttributeName(const QString &name)
{
    return VLFeedNamespaces::SparklePrefix + u':' + name;
}

QString enclosureTr(const char *text)
{
    // The context must equal the one in the QT_TRANSLATE_NOOP marks of isValid, because the marks
    // only collect the texts and the lookup happens here at run time.
    return QCoreApplication::translate("VLSparkleItemEnclosure", text);
}

// What a conversion keeps: the base values, the editor's undo manager and the owning item.
void takeEnclosureValues(VLItemEnclosure &target, const VLItemEnclosure &source)
{
    // The base values are set before the source's undo manager is attached, so filling a new
    // target does not go through that manager. Appcast values are not touched, which is why a
    // conversion to a plain enclosure drops them.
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
    // The same object comes back here, not a copy, so changes to the result also change the
    // enclosure that was passed in.
    if (auto sparkleEnclosure = std::dynamic_pointer_cast<VLSparkleItemEnclosure>(enclosure))
        return sparkleEnclosure;
    auto sparkleEnclosure = std::make_shared<VLSparkleItemEnclosure>();
    takeEnclosureValues(*sparkleEnclosure, *enclosure);
    return sparkleEnclosure;
}

std::shared_ptr<VLItemEnclosure>
VLSparkleItemEnclosure::itemEnclosureWithSparkleEnclosure(const std::shared_ptr<VLItemEnclosure> &enclosure)
{
    // The cast also yields null for a null pointer, so none comes back as none and the dereference
    // further down is reached only with a real enclosure.
    if (!std::dynamic_pointer_cast<VLSparkleItemEnclosure>(enclosure))
        return enclosure;
    auto plainEnclosure = std::make_shared<VLItemEnclosure>();
    takeEnclosureValues(*plainEnclosure, *enclosure);
    return plainEnclosure;
}

std::shared_ptr<VLSparkleItemEnclosure>
VLSparkleItemEnclosure::enclosureWithElement(const VLXMLElement &element)
{
    auto enclosure = std::make_shared<VLSparkleItemEnclosure>();
    // When the base class makes nothing of the element, the base values stay at their defaults and
    // the appcast attributes are still read, so the result is never null.
    if (const std::shared_ptr<VLItemEnclosure> base = VLItemEnclosure::enclosureWithElement(element))
        takeEnclosureValues(*enclosure, *base);
    // The fields are written directly through the member pointer, so parsing records no undo step.
    // The XML name comes from the table, for example "sparkle:os" for the field behind the key
    // "operatingSystem".
    for (const AppcastValue &value : appcastValues())
        (*enclosure).*value.field = element.attributeValue(sparkleAttributeName(value.attributeName));
    return enclosure;
}

void VLSparkleItemEnclosure::readItemLevelVersionsFromElement(const VLXMLElement &item)
{
    const auto take = [&item](QString &value, const char *name) {
        const VLXMLElement child = item.firstChildForName(sparkleAttributeName(QLatin1String(name)));
        // The test is for null, not for empty: an attribute that is present but empty still wins
        // over the child element. With no version attribute, a child holding " 2.1 " gives "2.1";
        // with an attribute "2.0" the child is ignored.
        if (value.isNull() && child)
            value = child.stringValue().trimmed();
    };
    take(m_version, "version");
    take(m_shortVersionString, "shortVersionString");
}

// The appcast attributes that are not empty, in the order of appcastValues, after the base attributes.
void VLSparkleItemEnclosure::writeExtraAttributes(VLXMLWriterElement &enclosure) const
{
    for (const AppcastValue &value : appcastValues()) {
        // Null and "" are both left out, so an attribute that was read as empty is gone after the
        // feed is written again.
        if (!(this->*value.field).isEmpty())
            enclosure.addAttributeWithPrefix(VLFeedNamespaces::SparklePrefix, value.attributeName,
                                             this->*value.field);
    }
}

void VLSparkleItemEnclosure::setVersion(const QString &version)
{
    // The six setters share this pattern and the translation context "VLItemAttributes", the same
    // one the item-level attributes use for their labels.
    VLUndoableChange::changeValue(*this, m_version, version, &VLSparkleItemEnclosure::setVersion,
                                  QT_TRANSLATE_NOOP("VLItemAttributes", "Set Version"));
}

void VLSparkleItemEnclosure::setShortVersionString(const QString &shortVersionString)
{
    VLUndoableChange::changeValue(*this, m_shortVersionString, shortVersionString,
                                  &VLSparkleItemEnclosure::setShortVersionString,
                                  QT_TRANSLATE_NOOP("VLItemAttributes", "Set Short Version Name"));
}

void VLSparkleItemEnclosure::setDSASignature(const QString &signature)
{
    VLUndoableChange::changeValue(*this, m_DSASignature, signature, &VLSparkleItemEnclosure::setDSASignature,
                                  QT_TRANSLATE_NOOP("VLItemAttributes", "Set DSA Signature"));
}

void VLSparkleItemEnclosure::setEdDSASignature(const QString &signature)
{
    VLUndoableChange::changeValue(*this, m_edDSASignature, signature,
                                  &VLSparkleItemEnclosure::setEdDSASignature,
                                  QT_TRANSLATE_NOOP("VLItemAttributes", "Set EdDSA Signature"));
}

void VLSparkleItemEnclosure::setDeltaFrom(const QString &deltaFrom)
{
    VLUndoableChange::changeValue(*this, m_deltaFrom, deltaFrom, &VLSparkleItemEnclosure::setDeltaFrom,
                                  QT_TRANSLATE_NOOP("VLItemAttributes", "Set Delta From"));
}

void VLSparkleItemEnclosure::setOperatingSystem(const QString &operatingSystem)
{
    VLUndoableChange::changeValue(*this, m_operatingSystem, operatingSystem,
                                  &VLSparkleItemEnclosure::setOperatingSystem,
                                  QT_TRANSLATE_NOOP("VLItemAttributes", "Set Operating System"));
}

QStringList VLSparkleItemEnclosure::operatingSystemValues()
{
    // Suggestions only: setOperatingSystem does not compare its value with this list, and neither
    // does isValid.
    return {QStringLiteral("macos"), QStringLiteral("windows"), QStringLiteral("linux")};
}

const QList<VLSparkleItemEnclosure::AppcastValue> &VLSparkleItemEnclosure::appcastValues()
{
    // The second column is the name in the feed, which differs from the key for three entries:
    // "dsaSignature", "edSignature" and "os". The row order is the order of the written
    // attributes. A further value needs a row here and also a place in isEmpty, copy,
    // setValueForKey, encodeWithCoder and initWithCoder, which name the fields one by one.
    static const QList<AppcastValue> values = {
        {VersionKey, QStringLiteral("version"), &VLSparkleItemEnclosure::m_version},
        {ShortVersionStringKey, QStringLiteral("shortVersionString"),
         &VLSparkleItemEnclosure::m_shortVersionString},
        {DSASignatureKey, QStringLiteral("dsaSignature"), &VLSparkleItemEnclosure::m_DSASignature},
        {EdDSASignatureKey, QStringLiteral("edSignature"), &VLSparkleItemEnclosure::m_edDSASignature},
        {DeltaFromKey, QStringLiteral("deltaFrom"), &VLSparkleItemEnclosure::m_deltaFrom},
        {OperatingSystemKey, QStringLiteral("os"), &VLSparkleItemEnclosure::m_operatingSystem},
    };
    return values;
}

QVariant VLSparkleItemEnclosure::valueForKey(const QString &key) const
{
    // Base keys such as "url" are not in the table, so they too end in the log line and an invalid
    // QVariant. An unset appcast value, in contrast, returns a QVariant that holds a string.
    for (const AppcastValue &value : appcastValues()) {
        if (value.key == key)
            return this->*value.field;
    }
    VLLog::log("Key = %@", key);
    return {};
}

bool VLSparkleItemEnclosure::isValid(VLValidationErrors *errors) const
{
    // The checks add up instead of stopping at the first failure, so one call can report base
    // errors, missing details and a missing signature together.
    bool valid = VLItemEnclosure::isValid(errors);
    const auto fail = [&](const QString &key, const char *description, const char *failureReason) {
        // With a null error list the checks still run and decide the result; only the messages are
        // skipped.
        if (errors)
            VLValidation::addError(*errors, key,
                                   VLError::withDescription(ErrorDomain, InvalidSparkleEnclosureError,
                                                            enclosureTr(description),
                                                            enclosureTr(failureReason)));
        valid = false;
    };
    // The first call is bound to the base test, the second is the override that includes the six
    // strings. Together they are true just when appcast values are set and the base enclosure is
    // empty; a wholly empty enclosure is not reported here.
    if (VLItemEnclosure::isEmpty() && !isEmpty())
        fail(QStringLiteral("url"),
             QT_TRANSLATE_NOOP("VLSparkleItemEnclosure", "No enclosure details specified."),
             QT_TRANSLATE_NOOP("VLSparkleItemEnclosure",
                               "Sparkle extensions are in use but no enclosure has been specified. Enter the "
                               "enclosure details of the download file."));

    const std::shared_ptr<VLFeedItem> item = feedItem();
    const std::shared_ptr<VLFeed> feed = item ? item->feed() : nullptr;
    // The item, its feed and the feed's attributes can each be none, for example for an enclosure
    // not yet attached to an item. No settings gives version 0, which turns the signature check
    // off.
    const VLSparkleSettings *settings =
        feed && feed->feedAttributes() ? feed->feedAttributes()->sparkleSettings().get() : nullptr;
    const qint64 frameworkVersion = settings ? settings->frameworkVersion() : 0;
    // Version 1 can only come from real settings, so the pointer needs no further null test inside
    // the block. An https url replaces the signature; a url with another scheme, or with none,
    // needs one.
    if (frameworkVersion == 1 && url().scheme() != QLatin1String("https") && m_DSASignature.isEmpty()) {
        // The reason names the key file only when signatures should be generated automatically and
        // the file is missing. With automatic generation off, the general text is used, whether or
        // not a key file exists.
        const bool keyFileMissing =
            settings->automaticallyGenerateDSASignatures() && !settings->privateDSAKeyFileExists();
        fail(DSASignatureKey, QT_TRANSLATE_NOOP("VLSparkleItemEnclosure", "No DSA Signature specified."),
             keyFileMissing
                 ? QT_TRANSLATE_NOOP(
                       "VLSparkleItemEnclosure",
                       "Velmor cannot generate a DSA signature because the private key file cannot "
                       "be found. Specify the file in the feed's Sparkle Appcasting settings.")
                 : QT_TRANSLATE_NOOP("VLSparkleItemEnclosure",
                                     "Sparkle 1.5 requires DSA signatures for enclosure "
                                     "files or that enclosures are delivered via SSL."));
    }
    return valid;
}

bool VLSparkleItemEnclosure::isEmpty() const
{
    return VLItemEnclosure::isEmpty() && m_version.isEmpty() && m_shortVersionString.isEmpty() &&
           m_DSASignature.isEmpty() && m_edDSASignature.isEmpty() && m_deltaFrom.isEmpty() &&
           m_operatingSystem.isEmpty();
}

// Returned as a base pointer, so code that holds a plain VLItemEnclosure can copy it without
// losing the appcast values.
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
    // This list of setters is separate from appcastValues because a change by key has to go
    // through the undoable setter, not straight into the field. Keys it does not hold, such as
    // those of the base values, go to the base class.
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
    // The base class writes its own keys first, and initWithCoder mirrors this with decodeValues.
    // The six keys must match on both sides.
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
    // Filled directly, not through the setters, so opening an archive leaves nothing to undo.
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
    // The chain runs from the class itself through its base to the root class, the way keyed
    // archives list a class's ancestry.
    VLCodingRegistry::registerClass(ClassName,
                                    {ClassName, VLItemEnclosure::ClassName, QStringLiteral("NSObject")},
                                    [](VLKeyedUnarchiver &coder) { return initWithCoder(coder); });
}
