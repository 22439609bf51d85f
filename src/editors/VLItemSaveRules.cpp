/*
 * Thins out validation errors while the user is still typing, and finds and words the complaint
 * about required fields left empty. The functions hold no state: one edits the caller's error map
 * in place, and the names another collects, already translated, go into the alert built by the
 * third.
 */
#include "VLItemSaveRules.h"

#include "model/VLFeed.h"
#include "model/VLFeedAttributes.h"
#include "model/VLFeedItem.h"
#include "model/VLItemEnclosure.h"

#include <QCoreApplication>

namespace {

// Translations are looked up under this context name, so changing it would leave these texts
// untranslated.
QString saveRulesText(const char *text)
{
    return QCoreApplication::translate("VLItemEditController", text);
}

} // namespace

void VLItemSaveRules::removeTransientErrors(VLValidationErrors &errors, const VLFeedItem &item)
{
    for (const QString &key : {QStringLiteral("title"), QStringLiteral("source"), QStringLiteral("sourceURL")})
        errors.remove(key);
    const QString enclosureKey = QStringLiteral("enclosure");
    const std::shared_ptr<VLFeed> feed = item.feed();
    // The whole entry goes here, so there is no enclosure type error left to strip below.
    if (feed && feed->useSparkleExtension() && item.enclosure()->url().isEmpty()) {
        errors.remove(enclosureKey);
        return;
    }
    if (item.enclosure()->type().isEmpty() && errors.contains(enclosureKey)) {
        // The enclosure's errors are a map inside the map, edited as a copy and put back. With a
        // type error and one other, the other stays; with the type error alone, the key itself
        // goes, so no empty map remains to look like an error.
        VLValidationErrors enclosureErrors = VLValidation::errorsForKey(errors, enclosureKey);
        enclosureErrors.remove(QStringLiteral("type"));
        if (enclosureErrors.isEmpty())
            errors.remove(enclosureKey);
        else
            errors.insert(enclosureKey, enclosureErrors);
    }
}

QStringList VLItemSaveRules::emptyRequiredFieldNames(const VLFeedItem &item)
{
    const std::shared_ptr<VLFeed> feed = item.feed();
    // The rules live in the feed's settings, so an item without a feed has no required fields.
    if (!feed)
        return {};
    const VLFeedAttributes &settings = *feed->feedAttributes();
    QStringList names;
    if (settings.warnWhenItemTitleEmpty() && item.title().isEmpty())
        names.append(saveRulesText("Title"));
    if (settings.warnWhenItemLinkEmpty() && !settings.weblog() && item.link().isEmpty())
        names.append(saveRulesText("Article Link"));
    if (settings.warnWhenItemDescriptionEmpty() && item.descriptionText().isEmpty())
        names.append(saveRulesText("Description"));
    return names;
}

VLAlert VLItemSaveRules::emptyFieldsAlert(const QStringList &fieldNames)
{
    VLAlert alert;
    // One name goes into the headline itself. Two names move to the second text, joined as "Title,
    // Description".
    if (fieldNames.size() == 1) {
        alert.messageText = saveRulesText("The item cannot be saved because %1 is empty.").arg(fieldNames.first());
        alert.informativeText = saveRulesText("Fill out the field and try again.");
    } else {
        alert.messageText = saveRulesText("The item cannot be saved because some of the fields are empty.");
        alert.informativeText =
            saveRulesText("Fill out the following fields and try again: %1.").arg(fieldNames.join(QStringLiteral(", ")));
    }
    alert.buttonTitles = {saveRulesText("OK")};
    return alert;
}
