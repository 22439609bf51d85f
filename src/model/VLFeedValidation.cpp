// The feed's validation into the error dictionaries the windows read: the channel's, the extension values'
// and the record's, and one per invalid item with the test for items that share a GUID.

#include "VLFeed.h"

#include "feedxml/VLFlattrFeedAttributes.h"
#include "feedxml/VLiTunesChannelAttributes.h"
#include "model/VLFeedAttributes.h"
#include "model/VLFeedItem.h"
#include "platform/VLLog.h"
#include "platform/VLNotificationCenter.h"

#include <QCoreApplication>
#include <QHash>

namespace {

const QString GUIDKey = QStringLiteral("guid");

VLError duplicateGUIDError(qsizetype otherItemNumber)
{
    return VLError::withDescription(
        VLFeed::ErrorDomain, VLFeed::DuplicateGUIDError,
        VLLog::format(QCoreApplication::translate("VLFeed", "Unique ID is same as for Item %lu."),
                      {QString::number(otherItemNumber)}),
        QCoreApplication::translate("VLFeed",
                                    "Change one of the items' Unique IDs to be unique for this feed."));
}

} // namespace

void VLFeed::prefixErrorsWithItemNumber(VLValidationErrors &errors, qsizetype itemNumber)
{
    for (auto it = errors.begin(); it != errors.end(); ++it) {
        QVariant &value = it.value();
        if (value.metaType() == QMetaType::fromType<VLError>()) {
            const VLError error = value.value<VLError>();
            QVariantMap userInfo = error.userInfo();
            const QString description = error.localizedDescription();
            userInfo.insert(VLError::LocalizedDescriptionKey,
                            VLLog::format(QCoreApplication::translate("VLFeed", "Item %ld: %@"),
                                          {QString::number(itemNumber), description}));
            userInfo.insert(VLFeedOriginalErrorDescription, description);
            value = QVariant::fromValue(VLError(error.domain(), error.code(), userInfo));
        } else if (value.typeId() == QMetaType::QVariantMap) {
            VLValidationErrors nested = value.toMap();
            prefixErrorsWithItemNumber(nested, itemNumber);
            value = nested;
        }
    }
}

bool VLFeed::isValid(VLValidationErrors &errors)
{
    // The channel has no checks of its own yet: every channel passes.
    Q_UNUSED(errors);
    return true;
}

bool VLFeed::validate()
{
    m_channelErrors.clear();
    // Each check runs whatever the others found, so that every store is fresh.
    bool valid = isValid(m_channelErrors);
    valid = m_iTunesAttributes->validate() && valid;
    valid = m_feedAttributes->validate() && valid;
    valid = m_flattrAttributes->validate() && valid;

    // Items sharing a non-empty GUID: the first of each group is told of the group's last item, the
    // others of nothing, in one pass over the items rather than a comparison of every pair.
    struct GUIDGroup
    {
        qsizetype first;
        qsizetype last;
    };
    QHash<QString, GUIDGroup> groups;
    groups.reserve(m_items.size());
    for (qsizetype index = 0; index < m_items.size(); ++index) {
        const QString &guid = m_items.at(index)->guid();
        if (guid.isEmpty())
            continue;
        const auto group = groups.find(guid);
        if (group == groups.end())
            groups.insert(guid, GUIDGroup{index, index});
        else
            group->last = index;
    }

    m_itemErrors.clear();
    for (qsizetype index = 0; index < m_items.size(); ++index) {
        const std::shared_ptr<VLFeedItem> &item = m_items.at(index);
        VLValidationErrors errors;
        bool itemValid = item->isValid(errors);
        const QString &guid = item->guid();
        const auto group = guid.isEmpty() ? groups.cend() : groups.constFind(guid);
        if (group != groups.cend() && group->first == index) {
            const qsizetype last = group->last;
            // An item listed twice is not its own duplicate.
            if (m_items.at(last) != item) {
                VLValidation::addError(errors, GUIDKey, duplicateGUIDError(last + 1));
                itemValid = false;
            }
        }
        if (!itemValid) {
            // The position is the item's number; asking the item would search the list for every item.
            const qsizetype itemNumber = index + 1;
            prefixErrorsWithItemNumber(errors, itemNumber);
            m_itemErrors.insert(itemNumber, errors);
            valid = false;
        }
    }

    VLNotificationCenter::defaultCenter().postNotification(VLFeedDidCheckValidationNotification, this);
    return valid;
}

bool VLFeed::hasValidationErrors() const
{
    return !m_channelErrors.isEmpty() || (m_useiTunesExtension && !m_iTunesAttributes->errors().isEmpty()) ||
           (m_useFlattrExtension && !m_flattrAttributes->errors().isEmpty()) ||
           !m_feedAttributes->sharingErrors().isEmpty();
}
