// The keyed-archive form of weblog records, as older single-file libraries hold them.

#include "VLWeblog.h"

#include "platform/VLCodingRegistry.h"
#include "platform/VLKeyedArchiver.h"
#include "platform/VLKeyedUnarchiver.h"

#include <mutex>

const QString VLWeblog::ClassName = QStringLiteral("VLWeblog");

// Call this before unarchiving weblogs: besides returning the set of names, it registers the
// decoders for weblogs and their entries. call_once keeps the registration single even when
// several threads arrive together.
const QSet<QString> &VLWeblog::archivedClasses()
{
    static std::once_flag once;
    std::call_once(once, [] {
        VLWeblogEntry::registerCodingClass();
        VLCodingRegistry::registerClass(
            ClassName, {ClassName, QStringLiteral("VLLibraryObject"), QStringLiteral("NSObject")},
            [](VLKeyedUnarchiver &coder) -> VLCodingPointer {
                auto weblog = VLLibraryObject::initWithCoder<VLWeblog>(coder);
                // A decoder that failed partway yields null, so a half-filled weblog is not handed
                // out.
                return coder.hasFailed() ? nullptr : weblog;
            });
    });
    static const QSet<QString> classes{ClassName, VLWeblogEntry::ClassName};
    return classes;
}

// The keys and value types must match those decodeValues reads. The password, the Blogger token
// and the Blogger account's blog list are not written, so they do not survive a round trip through
// an archive.
void VLWeblog::encodeWithCoder(VLKeyedArchiver &coder) const
{
    encodeLibraryObjectKeys(coder);
    coder.encodeInt64(QStringLiteral("weblogProtocol"), m_weblogProtocol);
    coder.encodeInt64(QStringLiteral("weblogSoftware"), m_weblogSoftware);
    coder.encodeString(QStringLiteral("name"), m_name);
    coder.encodeURL(QStringLiteral("endpointURL"), m_endpointURL);
    coder.encodeString(QStringLiteral("blogID"), m_blogID);
    coder.encodeURL(QStringLiteral("siteURL"), m_siteURL);
    coder.encodeString(QStringLiteral("userName"), m_userName);
    coder.encodeBool(QStringLiteral("savePassword"), m_savePassword);
    QVariantList entries;
    // Wrapped as the base VLCodingPointer, the same type decodeValues takes out of the variant
    // before casting it back to an entry.
    for (const VLWeblogEntryPointer &entry : m_entries)
        entries.append(QVariant::fromValue(VLCodingPointer(entry)));
    coder.encodeArray(QStringLiteral("entries"), entries);
    QVariantList categories;
    for (const QVariantMap &category : m_categories)
        categories.append(category);
    coder.encodeArray(QStringLiteral("categories"), categories);
    coder.encodeArray(QStringLiteral("tags"), QVariantList(m_tags.cbegin(), m_tags.cend()));
}

// Fills the fields directly instead of through the setters, so reading an archive registers no
// undo step, marks no change and leaves the secret store alone. The lists are appended to, which
// presumes a freshly made weblog.
void VLWeblog::decodeValues(VLKeyedUnarchiver &coder)
{
    m_weblogProtocol = coder.decodeInt64ForKey(QStringLiteral("weblogProtocol"));
    // Must be read before the Blogger test below: a record stored with software 2 and protocol 3
    // ends up with protocol 4. Other codes are kept as stored, even those outside the enums.
    m_weblogSoftware = coder.decodeInt64ForKey(QStringLiteral("weblogSoftware"));
    // Blogger weblogs of those libraries were stored with the Atom protocol.
    if (m_weblogSoftware == BloggerSoftware)
        m_weblogProtocol = BloggerProtocol;
    m_name = coder.decodeStringForKey(QStringLiteral("name"));
    m_endpointURL = coder.decodeURLForKey(QStringLiteral("endpointURL"));
    m_blogID = coder.decodeStringForKey(QStringLiteral("blogID"));
    m_siteURL = coder.decodeURLForKey(QStringLiteral("siteURL"));
    m_userName = coder.decodeStringForKey(QStringLiteral("userName"));
    m_savePassword = coder.decodeBoolForKey(QStringLiteral("savePassword"));
    for (const QVariant &element :
         coder.decodeArrayForKey(QStringLiteral("entries"), {VLWeblogEntry::ClassName})) {
        // The cast gives null for an empty or foreign element; such an element is dropped and the
        // rest of the list is still read.
        if (auto entry = std::dynamic_pointer_cast<VLWeblogEntry>(element.value<VLCodingPointer>()))
            m_entries.append(entry);
    }
    for (const QVariant &category : coder.decodeArrayForKey(QStringLiteral("categories"))) {
        // Categories and tags are filtered by exact type, so a number among the tags is left out
        // and not converted to text.
        if (category.typeId() == QMetaType::QVariantMap)
            m_categories.append(category.toMap());
    }
    for (const QVariant &tag : coder.decodeArrayForKey(QStringLiteral("tags"))) {
        if (tag.typeId() == QMetaType::QString)
            m_tags.append(tag.toString());
    }
}
