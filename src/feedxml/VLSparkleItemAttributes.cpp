/*
 * Holds the appcast values of one feed item and carries them between the feed XML, the editor and
 * keyed archives. Edits by method or by key, and the values found in the XML, go through the
 * undoable setters, while copy and initWithCoder fill the fields directly and so record no undo
 * step. Writing leaves out each value that isEmpty counts as unset, so an item without appcast
 * values adds no elements. Validation looks at the release notes link alone and reports a bad one
 * under the key the editor and the archive use for it.
 */
#include "VLSparkleItemAttributes.h"

#include "feedxml/VLFeedNamespaces.h"
#include "feedxml/VLSparkleItemEnclosure.h"
#include "model/VLStringText.h"
#include "model/VLTemplateKeyTable.h"
#include "model/VLUndoableChange.h"
#include "platform/VLCodingRegistry.h"
#include "platform/VLKeyedArchiver.h"
#include "platform/VLKeyedUnarchiver.h"
#include "platform/VLXML.h"
#include "platform/VLXMLWriter.h"

const QString VLSparkleItemAttributes::ClassName = QStringLiteral("VLSparkleItemAttributes");

namespace {

const QString ReleaseNotesLinkKey = QStringLiteral("releaseNotesLink");
const QString MinimumSystemVersionKey = QStringLiteral("minimumSystemVersion");
// The property's key; the archive stores the flag as "criticalUpdate".
const QString IsCriticalUpdateKey = QStringLiteral("isCriticalUpdate");
const QString CriticalUpdateArchiveKey = QStringLiteral("criticalUpdate");

} // namespace

void VLSparkleItemAttributes::setReleaseNotesLink(const QUrl &link)
{
    // The undo labels here are marked for translation under the context "VLItemAttributes", not
    // the class name, so a lookup of the label has to name that same context.
    VLUndoableChange::changeValue(*this, m_releaseNotesLink, link,
                                  &VLSparkleItemAttributes::setReleaseNotesLink,
                                  QT_TRANSLATE_NOOP("VLItemAttributes", "Set Release Notes Link"));
}

void VLSparkleItemAttributes::setMinimumSystemVersion(const QString &version)
{
    VLUndoableChange::changeValue(*this, m_minimumSystemVersion, version,
                                  &VLSparkleItemAttributes::setMinimumSystemVersion,
                                  QT_TRANSLATE_NOOP("VLItemAttributes", "Set Minimum System Version"));
}

void VLSparkleItemAttributes::setIsCriticalUpdate(bool isCriticalUpdate)
{
    VLUndoableChange::changeValue(*this, m_isCriticalUpdate, isCriticalUpdate,
                                  &VLSparkleItemAttributes::setIsCriticalUpdate,
                                  QT_TRANSLATE_NOOP("VLItemAttributes", "Set Criticial Update"));
}

void VLSparkleItemAttributes::writeToElement(VLXMLWriterElement &item) const
{
    using VLFeedNamespaces::SparklePrefix;
    // The link goes out fully percent-encoded, for example a space in its path as "%20", so the
    // element's text stays plain ASCII.
    if (!m_releaseNotesLink.isEmpty())
        item.addElementWithPrefix(SparklePrefix, QStringLiteral("releaseNotesLink"),
                                  m_releaseNotesLink.toString(QUrl::FullyEncoded));
    if (!m_minimumSystemVersion.isEmpty())
        item.addElementWithPrefix(SparklePrefix, QStringLiteral("minimumSystemVersion"),
                                  m_minimumSystemVersion);
    // A flag that is off writes no "tags" element at all. The reader then finds nothing to act on,
    // and a new object keeps its default of false.
    if (m_isCriticalUpdate)
        item.addElementWithPrefix(SparklePrefix, QStringLiteral("tags"))
            .addElementWithPrefix(SparklePrefix, QStringLiteral("criticalUpdate"));
}

void VLSparkleItemAttributes::readElementWithName(const QString &name, const QString &value,
                                                  const VLXMLElement &element)
{
    // The element names are compared without the "sparkle:" prefix, so the caller has to strip it;
    // the children of "tags" below are looked up with it.
    if (name == ReleaseNotesLinkKey) {
        // Newlines go first, so a link broken over two lines is joined, then the blanks at both
        // ends. Strict parsing makes a malformed link invalid, and that is stored as an empty
        // link, replacing an earlier value.
        const QUrl link(VLString::stringByRemovingNewlines(value).trimmed(), QUrl::StrictMode);
        setReleaseNotesLink(link.isValid() ? link : QUrl());
    } else if (name == MinimumSystemVersionKey) {
        setMinimumSystemVersion(value);
    } else if (name == QLatin1String("tags")) {
        // Cleared first so that the element alone decides: a flag that was true ends false after a
        // "tags" without the child, and true after one with one or more of them.
        m_isCriticalUpdate = false;
        static const QString criticalUpdateName =
            VLFeedNamespaces::SparklePrefix + QStringLiteral(":criticalUpdate");
        for (qsizetype i = 0; i < element.childElementsNamed(criticalUpdateName).size(); ++i)
            setIsCriticalUpdate(true);
    }
}

bool VLSparkleItemAttributes::isValid(VLValidationErrors &errors)
{
    const QString scheme = m_releaseNotesLink.scheme();
    // An empty link passes because it is optional. QUrl keeps the scheme in lower case, so "HTTPS"
    // matches too, while a bare "notes.html" has an empty scheme and fails.
    if (m_releaseNotesLink.isEmpty() || scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return true;
    const auto tr = [](const char *text) {
        return QCoreApplication::translate("VLSparkleItemAttributes", text);
    };
    // The domain is shared with the enclosure class, so the code has to differ from that class's
    // 10001.
    VLValidation::addError(
        errors, ReleaseNotesLinkKey,
        VLError::withDescription(
            VLSparkleItemEnclosure::ErrorDomain, InvalidReleaseNotesLinkError,
            tr(QT_TRANSLATE_NOOP("VLSparkleItemAttributes",
                                 "Release Notes Link should be an http:// or https:// link.")),
            tr(QT_TRANSLATE_NOOP(
                "VLSparkleItemAttributes",
                "Release Notes Link should use the HTTP protocol and point to a web page where "
                "there release notes can be found."))));
    return false;
}

bool VLSparkleItemAttributes::isEmpty() const
{
    return m_releaseNotesLink.isEmpty() && m_minimumSystemVersion.isEmpty() && !m_isCriticalUpdate;
}

void VLSparkleItemAttributes::setValueForKey(const QString &key, const QVariant &value)
{
    using Table = VLTemplateKeyTable<VLSparkleItemAttributes>;
    // The table is built once, on the first call. It knows the flag as "isCriticalUpdate", not by
    // its archive key, and a key it does not hold goes on to the base class.
    static const Table table{
        Table::key(ReleaseNotesLinkKey, &VLSparkleItemAttributes::setReleaseNotesLink),
        Table::key(MinimumSystemVersionKey, &VLSparkleItemAttributes::setMinimumSystemVersion),
        Table::key(IsCriticalUpdateKey, &VLSparkleItemAttributes::setIsCriticalUpdate),
    };
    if (!table.setValueForKey(*this, key, value))
        VLFeedExtensionItemAttributes::setValueForKey(key, value);
}

std::shared_ptr<VLSparkleItemAttributes> VLSparkleItemAttributes::copy() const
{
    // The fields are filled before the undo manager is attached. The copy then shares the
    // original's item and manager, so later edits of it land on the same undo stack.
    auto copy = std::make_shared<VLSparkleItemAttributes>();
    copy->m_releaseNotesLink = m_releaseNotesLink;
    copy->m_minimumSystemVersion = m_minimumSystemVersion;
    copy->m_isCriticalUpdate = m_isCriticalUpdate;
    copy->setFeedItem(feedItem());
    copy->setUndoManager(undoManager());
    return copy;
}

void VLSparkleItemAttributes::encodeWithCoder(VLKeyedArchiver &coder) const
{
    coder.encodeURL(ReleaseNotesLinkKey, m_releaseNotesLink);
    coder.encodeString(MinimumSystemVersionKey, m_minimumSystemVersion);
    coder.encodeBool(CriticalUpdateArchiveKey, m_isCriticalUpdate);
}

std::shared_ptr<VLSparkleItemAttributes> VLSparkleItemAttributes::initWithCoder(VLKeyedUnarchiver &coder)
{
    auto attributes = std::make_shared<VLSparkleItemAttributes>();
    // The keys must stay the ones encodeWithCoder writes, or existing archives lose their values.
    attributes->m_releaseNotesLink = coder.decodeURLForKey(ReleaseNotesLinkKey);
    attributes->m_minimumSystemVersion = coder.decodeStringForKey(MinimumSystemVersionKey);
    attributes->m_isCriticalUpdate = coder.decodeBoolForKey(CriticalUpdateArchiveKey);
    return attributes;
}

void VLSparkleItemAttributes::registerCodingClass()
{
    VLCodingRegistry::registerClass(ClassName, classChain(ClassName),
                                    [](VLKeyedUnarchiver &coder) { return initWithCoder(coder); });
}
