// The feed's validation into the error dictionaries the windows read: the channel's, the extension values'
// and the record's, and one per invalid item with the test for items that share a GUID.

#include "VLFeed.h"

#include "feedxml/VLFlattrFeedAttributes.h"
#include "feedxml/VLiTunesChannelAttributes.h"
#include "model/VLCategory.h"
#include "model/VLFeedAttributes.h"
#include "model/VLFeedCloud.h"
#include "model/VLFeedImage.h"
#include "model/VLFeedItem.h"
#include "model/VLFeedItemChecking.h"
#include "model/VLStringFileNames.h"
#include "model/VLXMLStylesheet.h"
#include "platform/VLLog.h"
#include "platform/VLNotificationCenter.h"

#include <QCoreApplication>
#include <QHash>

namespace {

// Validation runs in two ways. validate() is the full pass: it rebuilds m_channelErrors through
// isValid(), lets the iTunes, feed and Flattr attributes check themselves, then rebuilds
// m_itemErrors, telling observers after each half. hasValidationErrors() only reads what the last
// pass stored. validateTitle(), validateDescriptionText() and validateLink() stand apart: they
// judge a proposed value and leave the stores untouched.
const QString GUIDKey = QStringLiteral("guid");
const QString ImageKey = QStringLiteral("image");
const QString FeedCategoriesKey = QStringLiteral("categories");
const QString CloudKey = QStringLiteral("cloud");
const QString StylesheetsKey = QStringLiteral("stylesheets");
// This key and the next name the changes told to validation observers; the keys above are entries
// in the error dictionaries.
const QString HasValidationErrorsKey = QStringLiteral("hasValidationErrors");
const QString ItemsHaveValidationErrorsKey = QStringLiteral("itemsHaveValidationErrors");

QString feedValidationTr(const char *text)
{
    return QCoreApplication::translate("VLFeed", text);
}

// The number is the one-based position shown to the user, so a caller holding a list index must
// add one.
VLError duplicateGUIDError(qsizetype otherItemNumber)
{
    return VLError::withDescription(
        VLFeed::ErrorDomain, VLFeed::DuplicateGUIDError,
        VLLog::format(feedValidationTr("Unique ID is same as for Item %lu."),
                      {QString::number(otherItemNumber)}),
        feedValidationTr("Change one of the items' Unique IDs to be unique for this feed."));
}

QString emailFailureReason()
{
    return feedValidationTr(
        "Enter an email address, or remove everything from the field. To include both an email address "
        "and a name, place the name in parentheses after the email address, like so: "
        "jane.doe@example.com (Jane Doe).");
}

// A sub-object's dictionary goes under its key only when it reports something.
void addSubObjectErrors(VLValidationErrors &errors, const QString &key, const VLValidationErrors &subErrors)
{
    if (!subErrors.isEmpty())
        errors.insert(key, subErrors);
}

// Each non-empty element validated into a dictionary of its own, kept by the element's identifier.
template <typename Element>
bool addCollectionErrors(VLValidationErrors &errors, const QString &key,
                         const QList<std::shared_ptr<Element>> &elements)
{
    VLValidationErrors collectionErrors;
    for (const std::shared_ptr<Element> &element : elements) {
        // An element left blank is no error and gets no entry.
        if (element->isEmpty())
            continue;
        VLValidationErrors elementErrors;
        // A failing element gets an entry even if it reported no details, because the result below
        // is read from whether this dictionary is empty.
        if (!element->isValid(&elementErrors))
            collectionErrors.insert(element->identifier(), elementErrors);
    }
    addSubObjectErrors(errors, key, collectionErrors);
    return collectionErrors.isEmpty();
}

// The error is built only for a caller that asks for it: the bound fields call these on every keystroke.
bool refuseEmptyField(VLError *error, const char *description, const char *failureReason)
{
    if (error)
        *error = VLError::withDescription(VLFeed::ErrorDomain, VLFeed::EmptyRequiredFieldError,
                                          feedValidationTr(description), feedValidationTr(failureReason));
    // The constant false lets callers write the whole check as "value is present ||
    // refuseEmptyField(...)".
    return false;
}

} // namespace

// Rewrites the errors in place, going down into nested dictionaries; values of other types stay as
// they are. For item 3, "Title is empty." becomes "Item 3: Title is empty." Run it once per
// dictionary: a second run would add a second prefix and record the already prefixed text as the
// original.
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
            // Keeps the text without the prefix for readers that show the error beside the item
            // itself.
            userInfo.insert(VLFeedOriginalErrorDescription, description);
            value = QVariant::fromValue(VLError(error.domain(), error.code(), userInfo));
        } else if (value.typeId() == QMetaType::QVariantMap) {
            // toMap() hands out a copy, so the rewritten dictionary has to be stored back into the
            // value.
            VLValidationErrors nested = value.toMap();
            prefixErrorsWithItemNumber(nested, itemNumber);
            value = nested;
        }
    }
}

// Collects every problem instead of stopping at the first. It only adds to the dictionary, so the
// caller must pass an empty one, or old errors stay in it.
bool VLFeed::isValid(VLValidationErrors &errors)
{
    bool valid = true;
    // The description arrives as marked source text and is translated here; the failure reason
    // must already be translated.
    const auto fail = [&](const char *key, const char *description, const QString &failureReason) {
        VLValidation::addError(errors, QString::fromLatin1(key),
                               VLError::withDescription(ErrorDomain, InvalidChannelError,
                                                        feedValidationTr(description), failureReason));
        valid = false;
    };

    if (m_title.isEmpty())
        fail("title", QT_TRANSLATE_NOOP("VLFeed", "Title is empty."),
             feedValidationTr("Enter a descriptive title for the feed."));
    if (m_link.isEmpty())
        fail("link", QT_TRANSLATE_NOOP("VLFeed", "Link is empty."),
             feedValidationTr("Enter the URL for the web page where this feed can be found."));
    if (m_descriptionText.isEmpty())
        fail("descriptionText", QT_TRANSLATE_NOOP("VLFeed", "Description is empty."),
             feedValidationTr("Enter a brief description for this feed."));
    // The two address fields are optional: empty passes, and only text without an email address
    // fails.
    if (!m_webMaster.isEmpty() && !VLString::containsEmailAddress(m_webMaster))
        fail("webMaster", QT_TRANSLATE_NOOP("VLFeed", "Webmaster does not contain an email address."),
             emailFailureReason());
    if (!m_managingEditor.isEmpty() && !VLString::containsEmailAddress(m_managingEditor))
        fail("managingEditor",
             QT_TRANSLATE_NOOP("VLFeed", "Managing Editor does not contain an email address."),
             emailFailureReason());

    if (m_image && !m_image->isEmpty()) {
        VLValidationErrors imageErrors;
        if (!m_image->isValid(&imageErrors)) {
            addSubObjectErrors(errors, ImageKey, imageErrors);
            // Set apart from the dictionary, since addSubObjectErrors stores nothing when the
            // image fails without details.
            valid = false;
        }
    }
    // The call stands before "&& valid" on purpose: the other way round, an earlier failure would
    // skip it and the category errors would be lost.
    valid = addCollectionErrors(errors, FeedCategoriesKey, m_categories) && valid;
    if (m_cloud && !m_cloud->isEmpty()) {
        VLValidationErrors cloudErrors;
        if (!m_cloud->isValid(&cloudErrors)) {
            addSubObjectErrors(errors, CloudKey, cloudErrors);
            valid = false;
        }
    }
    valid = addCollectionErrors(errors, StylesheetsKey, m_stylesheets) && valid;
    return valid;
}

// Applies the same emptiness test as isValid(), with its own wording and error code. The error
// pointer may be null when only the answer matters.
bool VLFeed::validateTitle(const QString &title, VLError *error)
{
    return !title.isEmpty() ||
           refuseEmptyField(error, QT_TRANSLATE_NOOP("VLFeed", "Feed title must not be empty."),
                            QT_TRANSLATE_NOOP("VLFeed", "Enter a descriptive title for the feed."));
}

bool VLFeed::validateDescriptionText(const QString &descriptionText, VLError *error)
{
    return !descriptionText.isEmpty() ||
           refuseEmptyField(error, QT_TRANSLATE_NOOP("VLFeed", "Feed description must not be empty."),
                            QT_TRANSLATE_NOOP("VLFeed", "Enter a brief description for this feed."));
}

// Tests for emptiness only; the link's scheme and host are not looked at.
bool VLFeed::validateLink(const QUrl &link, VLError *error)
{
    return !link.isEmpty() ||
           refuseEmptyField(
               error, QT_TRANSLATE_NOOP("VLFeed", "Feed link must be specified."),
               QT_TRANSLATE_NOOP("VLFeed", "Enter the URL for the web page where this feed can be found."));
}

// The returned token is what removeValidationObserver() needs to end the observation.
qint64 VLFeed::addValidationObserver(ValidationObserver observer)
{
    return m_validationObservers.add(std::move(observer));
}

void VLFeed::removeValidationObserver(qint64 token)
{
    m_validationObservers.remove(token);
}

bool VLFeed::validate()
{
    m_channelErrors.clear();
    // Each check runs whatever the others found, so that every store is fresh.
    bool valid = isValid(m_channelErrors);
    valid = m_iTunesAttributes->validate() && valid;
    valid = m_feedAttributes->validate() && valid;
    valid = m_flattrAttributes->validate() && valid;
    // At this point m_itemErrors still holds the previous pass's results; only the channel side is
    // new.
    announceValidationChange(HasValidationErrorsKey);

    // Items sharing a non-empty GUID: the first of each group is told of the group's last item, the
    // others of nothing, in one pass over the items rather than a comparison of every pair.
    struct GUIDGroup
    {
        qsizetype first;
        qsizetype last;
    };
    // With one GUID at indexes 0, 2 and 5, the group goes from {0, 0} through {0, 2} to {0, 5},
    // and the first item is told it matches Item 6.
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
    const VLFeedItemChecking checking(*this);
    for (qsizetype index = 0; index < m_items.size(); ++index) {
        const std::shared_ptr<VLFeedItem> &item = m_items.at(index);
        VLValidationErrors errors;
        bool itemValid = checking.checkItem(*item, errors);
        const QString &guid = item->guid();
        // Items without a GUID were never grouped, so they skip the lookup and cannot count as
        // duplicates of each other.
        const auto group = guid.isEmpty() ? groups.cend() : groups.constFind(guid);
        if (group != groups.cend() && group->first == index) {
            const qsizetype last = group->last;
            // An item listed twice is not its own duplicate.
            if (m_items.at(last) != item) {
                // The check compares item pointers, so a GUID used once also passes: its first and
                // last index are the same item. The stored index is zero-based, hence the added
                // one.
                VLValidation::addError(errors, GUIDKey, duplicateGUIDError(last + 1));
                itemValid = false;
            }
        }
        if (!itemValid) {
            // The position is the item's number; asking the item would search the list for every item.
            const qsizetype itemNumber = index + 1;
            // Must follow the duplicate test, so that the GUID error gets the item's number too.
            prefixErrorsWithItemNumber(errors, itemNumber);
            // Only invalid items get an entry, under their one-based number.
            m_itemErrors.insert(itemNumber, errors);
            valid = false;
        }
    }

    announceValidationChange(ItemsHaveValidationErrorsKey);
    // Posted once both stores are complete, whether or not the outcome differs from the last pass.
    VLNotificationCenter::defaultCenter().postNotification(VLFeedDidCheckValidationNotification, this);
    return valid;
}

void VLFeed::announceValidationChange(const QString &key)
{
    m_validationObservers.notify(key);
}

// Covers the channel side only, so it can answer false after validate() returned false because of
// an item. iTunes and Flattr errors count only while their extension is switched on, although
// validate() runs those checks regardless of the switches.
bool VLFeed::hasValidationErrors() const
{
    return !m_channelErrors.isEmpty() || (m_useiTunesExtension && !m_iTunesAttributes->errors().isEmpty()) ||
           (m_useFlattrExtension && !m_flattrAttributes->errors().isEmpty()) ||
           !m_feedAttributes->sharingErrors().isEmpty();
}
