// An item's checks against the RSS item rules and the extensions its feed uses, and the validators that
// clean what the item editor's text fields hand in.

#include "VLFeedItem.h"

#include "feedxml/VLDublinCoreItemAttributes.h"
#include "feedxml/VLMediaItemAttributes.h"
#include "feedxml/VLSparkleItemAttributes.h"
#include "feedxml/VLiTunesItemAttributes.h"
#include "model/VLCategory.h"
#include "model/VLCharacterSet.h"
#include "model/VLFeed.h"
#include "model/VLFeedItemAttributes.h"
#include "model/VLItemEnclosure.h"
#include "model/VLStringFileNames.h"
#include "model/VLStringText.h"
#include "publishing/VLEnclosureUpload.h"

#include <QCoreApplication>

const QString VLFeedItem::ValidationErrorDomain = QStringLiteral("Feed Item");

namespace {

// The context must match the one in the QT_TRANSLATE_NOOP marks below, or the lookup finds no
// translation and returns the English text.
QString feedItemValidationTr(const char *text)
{
    return QCoreApplication::translate("VLFeedItem", text);
}

// A sub-object's dictionary goes under its key only when the sub-object found it invalid.
bool addItemSubObjectErrors(VLValidationErrors &errors, const QString &key, bool subObjectValid,
                            const VLValidationErrors &subErrors)
{
    // The flag is handed back unchanged, so that callers can record the errors and combine the
    // result in one expression.
    if (!subObjectValid)
        errors.insert(key, subErrors);
    return subObjectValid;
}

bool addExtensionErrors(VLValidationErrors &errors, const QString &key,
                        const std::shared_ptr<VLFeedExtensionItemAttributes> &attributes)
{
    // Missing attributes count as valid and leave no entry.
    if (!attributes)
        return true;
    VLValidationErrors attributeErrors;
    const bool valid = attributes->isValid(attributeErrors);
    return addItemSubObjectErrors(errors, key, valid, attributeErrors);
}

// A field typed on one line: no line breaks, no control or unassigned characters.
bool cleanSingleLineField(QString &value)
{
    // A null string stays null, so a field without a value is not turned into an empty one.
    if (!value.isNull())
        value =
            VLString::stringByRemovingControlAndIllegalCharacters(VLString::stringByRemovingNewlines(value));
    // These validators correct the value in place and accept it; they never refuse one or report
    // an error.
    return true;
}

} // namespace

bool VLFeedItem::validate()
{
    // The checks only add entries, so errors of an earlier run would remain without this.
    m_errors.clear();
    return isValid(m_errors);
}

bool VLFeedItem::isValid(VLValidationErrors &errors)
{
    // The upload's result is stored first and joined last, so both checks run and both can add
    // their errors even when one of them fails.
    const bool uploadValid = isEnclosureUploadValid(errors, VLUploadLibraryLocation());
    return isValidApartFromEnclosureUpload(errors) && uploadValid;
}

bool VLFeedItem::isEnclosureUploadValid(VLValidationErrors &errors,
                                        const VLUploadLibraryLocation &location) const
{
    // An item without a record, or without an upload in it, has nothing to check and passes.
    if (!m_itemAttributes || !m_itemAttributes->enclosureUpload())
        return true;
    VLValidationErrors uploadErrors;
    const bool uploadValid = m_itemAttributes->enclosureUpload()->isValid(uploadErrors, location);
    return addItemSubObjectErrors(errors, QStringLiteral("enclosureUpload"), uploadValid, uploadErrors);
}

// Runs through all its checks without stopping at the first failure, so the dictionary names every
// problem found. The result starts as true and can only turn false. Errors of the item itself go
// under the field's name, those of sub-objects under a key of their own as nested dictionaries.
bool VLFeedItem::isValidApartFromEnclosureUpload(VLValidationErrors &errors)
{
    bool valid = true;
    // Adds the error and marks the item invalid in one step, so that neither can be forgotten. The
    // texts arrive as untranslated literals and are translated here.
    const auto fail = [&](const char *key, const char *description, const char *failureReason) {
        VLValidation::addError(errors, QString::fromLatin1(key),
                               VLError::withDescription(ValidationErrorDomain, InvalidItemError,
                                                        feedItemValidationTr(description),
                                                        feedItemValidationTr(failureReason)));
        valid = false;
    };

    // One of the two is enough; when both are empty the error is shown at the title.
    if (m_title.isEmpty() && m_descriptionText.isEmpty())
        fail("title", QT_TRANSLATE_NOOP("VLFeedItem", "Either Title or Description must not be empty."),
             QT_TRANSLATE_NOOP("VLFeedItem", "Enter a title or description for this item."));
    // An empty author is allowed.
    if (!m_author.isEmpty() && !VLString::containsEmailAddress(m_author))
        fail("author", QT_TRANSLATE_NOOP("VLFeedItem", "Author does not contain an email address."),
             QT_TRANSLATE_NOOP(
                 "VLFeedItem",
                 "Enter an email address for the author, or remove the contents of the Author "
                 "field. To include both an email address and a name, place the name in "
                 "parentheses after the email address, like so: jane.doe@example.com (Jane Doe)."));
    if (m_isPermaLink && !m_guid.startsWith(QLatin1String("http")))
        fail("guid", QT_TRANSLATE_NOOP("VLFeedItem", "Unique ID is a PermaLink but not a web address."),
             QT_TRANSLATE_NOOP(
                 "VLFeedItem",
                 "When Unique ID is a PermaLink it should point to an address that can be opened in "
                 "a web browser. Enter a valid web address or uncheck PermaLink."));
    // Source and its URL go together. The error is filed under the field that is empty: a source
    // "News" without an address is reported at sourceURL, and the next check covers the reverse.
    if (!m_source.isEmpty() && m_sourceURL.isEmpty())
        fail("sourceURL", QT_TRANSLATE_NOOP("VLFeedItem", "Source is specified, but not source URL."),
             QT_TRANSLATE_NOOP("VLFeedItem", "Enter a source URL or delete the text from the source field."));
    if (!m_sourceURL.isEmpty() && m_source.isEmpty())
        fail("source", QT_TRANSLATE_NOOP("VLFeedItem", "Source URL is specified, but not source."),
             QT_TRANSLATE_NOOP("VLFeedItem", "Enter a source or delete the text from the source URL field."));

    // An empty enclosure means that the item has none, so it is not checked.
    if (m_enclosure && !m_enclosure->isEmpty()) {
        VLValidationErrors enclosureErrors;
        const bool enclosureValid = m_enclosure->isValid(&enclosureErrors);
        // The helper stands to the left of "&&" so that it runs even when valid is already false;
        // the other way round, its errors would be lost after an earlier failure. The joins below
        // keep the same order.
        valid =
            addItemSubObjectErrors(errors, QStringLiteral("enclosure"), enclosureValid, enclosureErrors) &&
            valid;
    }
    VLValidationErrors categoryErrors;
    // Every category is checked, and the errors are collected by category identifier, so that each
    // can be matched to its category.
    for (const std::shared_ptr<VLCategory> &category : m_categories) {
        VLValidationErrors errorsOfCategory;
        if (!category->isValid(&errorsOfCategory))
            categoryErrors.insert(category->identifier(), errorsOfCategory);
    }
    // An entry is made for each invalid category, so an empty dictionary means that all of them
    // passed, as it does for an item without categories.
    valid = addItemSubObjectErrors(errors, QStringLiteral("categories"), categoryErrors.isEmpty(),
                                   categoryErrors) &&
            valid;

    // The extensions' values are asked only while the feed uses the extension.
    const std::shared_ptr<VLFeed> feed = m_feed.lock();
    // The feed is held weakly: for an item without one, or whose feed is gone, no extension is
    // checked.
    if (feed && feed->useiTunesExtension()) {
        VLValidationErrors iTunesErrors;
        const bool iTunesValid = iTunesAttributes()->isValid(iTunesErrors);
        valid = addItemSubObjectErrors(errors, QStringLiteral("iTunesAttributes"), iTunesValid, iTunesErrors) &&
                valid;
    }
    if (feed && feed->useSparkleExtension())
        valid = addExtensionErrors(errors, QStringLiteral("sparkleAttributes"), sparkleAttributes()) && valid;
    if (feed && feed->useDublinCoreExtension())
        valid = addExtensionErrors(errors, QStringLiteral("dublinCoreAttributes"), dublinCoreAttributes()) &&
                valid;
    if (feed && feed->useMediaExtension())
        valid = addExtensionErrors(errors, QStringLiteral("media"), mediaAttributes()) && valid;
    return valid;
}

// Cleans the caller's string through the reference; the error parameter is unnamed because nothing
// is ever reported. The validators for the ID, author and source work alike.
bool VLFeedItem::validateTitle(QString &title, VLError *)
{
    return cleanSingleLineField(title);
}

bool VLFeedItem::validateGuid(QString &guid, VLError *)
{
    return cleanSingleLineField(guid);
}

bool VLFeedItem::validateAuthor(QString &author, VLError *)
{
    return cleanSingleLineField(author);
}

bool VLFeedItem::validateSource(QString &source, VLError *)
{
    return cleanSingleLineField(source);
}

// Differs from the single-line validators in leaving line breaks alone.
bool VLFeedItem::validateDescriptionText(QString &descriptionText, VLError *)
{
    // Line breaks and tabs are the text's own; only what no XML file can hold goes.
    if (!descriptionText.isNull()) {
        // Built on the first call and shared by all items afterwards.
        static const VLCharacterSet removed = VLCharacterSet::nullAndIllegalCharacterSet();
        descriptionText = VLString::stringByRemovingCharactersInSet(descriptionText, removed);
    }
    return true;
}
