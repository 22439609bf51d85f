/*
 * Keeps one feed's sharing values and moves them between memory, property lists and keyed
 * archives. The setters pass each change to the holding record through dataDidChange, while
 * copying and decoding write the fields directly and so report nothing. The archive side registers
 * a factory for each class name an archive may hold, which leads to decodeValues.
 */
#include "VLFeedSharingSettings.h"

#include "VLTwitterSettings.h"

#include "model/VLFeedAttributes.h"
#include "platform/VLCodingRegistry.h"
#include "platform/VLKeyedArchiver.h"
#include "platform/VLKeyedUnarchiver.h"

#include <mutex>

const QString VLFeedSharingSettings::ClassName = QStringLiteral("VLFeedSharingSettings");

void VLFeedSharingSettings::setSendUpdates(bool sendUpdates)
{
    m_sendUpdates = sendUpdates;
    dataDidChange();
}

void VLFeedSharingSettings::setAccountName(const QString &accountName)
{
    m_accountName = accountName;
    dataDidChange();
}

void VLFeedSharingSettings::setAccountIdentifier(const QString &accountIdentifier)
{
    m_accountIdentifier = accountIdentifier;
    dataDidChange();
}

void VLFeedSharingSettings::dataDidChange()
{
    // Settings without a record, such as freshly decoded ones, have nowhere to save to.
    if (m_feedAttributes && !isBeingUpdated())
        m_feedAttributes->dataDidChange();
}

// Writes the fields and not the setters, so the copy's own record is not told of a change.
void VLFeedSharingSettings::copySharingValuesTo(VLFeedSharingSettings &copy) const
{
    copy.m_sendUpdates = m_sendUpdates;
    copy.m_accountName = m_accountName;
    copy.m_accountIdentifier = m_accountIdentifier;
}

const VLPropertyKeyTable &VLFeedSharingSettings::propertyKeys() const
{
    // Built once and chained to the base class's table. Values set through it pass the setters and
    // therefore reach dataDidChange.
    static const VLPropertyKeyTable table(
        &baseKeyTable(),
        {
            vlProperty("sendUpdates", &VLFeedSharingSettings::sendUpdates, &VLFeedSharingSettings::setSendUpdates),
            vlProperty("accountName", &VLFeedSharingSettings::accountName, &VLFeedSharingSettings::setAccountName),
            vlProperty("accountIdentifier", &VLFeedSharingSettings::accountIdentifier,
                       &VLFeedSharingSettings::setAccountIdentifier),
        });
    return table;
}

// --- Keyed archives

void VLFeedSharingSettings::encodeWithCoder(VLKeyedArchiver &coder) const
{
    // The keys must stay the same as in decodeValues, or stored archives lose their values.
    coder.encodeBool(QStringLiteral("sendUpdates"), m_sendUpdates);
    coder.encodeString(QStringLiteral("accountName"), m_accountName);
    coder.encodeString(QStringLiteral("accountIdentifier"), m_accountIdentifier);
}

void VLFeedSharingSettings::decodeValues(VLKeyedUnarchiver &coder)
{
    m_sendUpdates = coder.decodeBoolForKey(QStringLiteral("sendUpdates"));
    m_accountName = coder.decodeStringForKey(QStringLiteral("accountName"));
    m_accountIdentifier = coder.decodeStringForKey(QStringLiteral("accountIdentifier"));
}

const QSet<QString> &VLFeedSharingSettings::archivedClasses()
{
    static const QString legacyName = QStringLiteral("VLFeedAnnouncementSettings");
    static std::once_flag once;
    // Registration runs once, however often the set is asked for.
    std::call_once(once, [] {
        const auto baseFactory = [](VLKeyedUnarchiver &coder) -> VLCodingPointer {
            auto settings = VLLibraryObject::initWithCoder<VLFeedSharingSettings>(coder);
            // A failed decode gives null instead of a half-filled record.
            return coder.hasFailed() ? nullptr : settings;
        };
        // Both names lead to the same class, so a record archived under the older name comes back
        // as VLFeedSharingSettings.
        for (const QString &name : {ClassName, legacyName})
            VLCodingRegistry::registerClass(name, {name, QStringLiteral("NSObject")}, baseFactory);
        VLCodingRegistry::registerClass(
            VLTwitterSettings::ClassName, {VLTwitterSettings::ClassName, ClassName, QStringLiteral("NSObject")},
            [](VLKeyedUnarchiver &coder) -> VLCodingPointer {
                auto settings = VLLibraryObject::initWithCoder<VLTwitterSettings>(coder);
                return coder.hasFailed() ? nullptr : settings;
            });
    });
    static const QSet<QString> classes{ClassName, legacyName, VLTwitterSettings::ClassName};
    return classes;
}
