/*
 * Describes the default values a template offers for an item and its enclosure, and checks the
 * ones that have a required form. The field list ties each control to a dictionary and key of the
 * template, and the check reads the current template's dictionaries directly, not the controls.
 * Problems are gathered under a key per field, so one pass can report several at once.
 */
#include "VLItemTemplateViewController.h"

#include "model/VLStringFileNames.h"

namespace {

// type/subtype: exactly one "/", neither first nor last.
bool isMIMEFormed(const QString &type)
{
    // "audio/mpeg" passes; "audio", "/mpeg", "audio/" and "a/b/c" fail. An empty string fails too,
    // so the caller tests for emptiness first.
    return type.count(u'/') == 1 && !type.startsWith(u'/') && !type.endsWith(u'/');
}

} // namespace

std::vector<VLTemplateViewController::DefaultValueField>
VLItemTemplateViewController::defaultValueFields() const
{
    // The key strings are the names under which values are kept in the template, so they must stay
    // untranslated and match those read in templateValidationErrors(); only the titles go through
    // tr().
    return {
        {VLTemplate::ItemDefaultValues, QStringLiteral("title"), tr("Title"), ValueKind::Text},
        {VLTemplate::ItemDefaultValues, QStringLiteral("link"), tr("Link"), ValueKind::Text},
        {VLTemplate::ItemDefaultValues, QStringLiteral("author"), tr("Author"), ValueKind::Text},
        {VLTemplate::ItemDefaultValues, QStringLiteral("comments"), tr("Comments"), ValueKind::Text},
        {VLTemplate::ItemDefaultValues, QStringLiteral("source"), tr("Source"), ValueKind::Text},
        {VLTemplate::ItemDefaultValues, QStringLiteral("sourceURL"), tr("Source URL"), ValueKind::Text},
        {VLTemplate::ItemDefaultValues, QStringLiteral("isPermaLink"), tr("Unique ID is a PermaLink"),
         ValueKind::Flag},
        {VLTemplate::ItemDefaultValues, QStringLiteral("descriptionText"), tr("Description"),
         ValueKind::Text},
        {VLTemplate::EnclosureDefaultValues, QStringLiteral("url"), tr("Enclosure URL"), ValueKind::Text},
        {VLTemplate::EnclosureDefaultValues, QStringLiteral("type"), tr("Enclosure Type"), ValueKind::Text},
        {VLTemplate::EnclosureDefaultValues, QStringLiteral("length"), tr("Enclosure Length"),
         ValueKind::Integer},
    };
}

VLValidationErrors VLItemTemplateViewController::templateValidationErrors() const
{
    VLValidationErrors errors;
    const VLTemplate *checked = currentTemplate();
    // With no template there is nothing to check, which counts as no errors.
    if (!checked)
        return errors;
    const auto fail = [&errors](const QString &key, const QString &description, const QString &reason) {
        VLValidation::addError(errors, key,
                               VLError::withDescription(VLTemplateErrorDomain,
                                                        VLTemplate::InvalidTemplateValueError, description,
                                                        reason));
    };
    const QVariantMap item = checked->itemDefaultValues();
    // A missing key gives an invalid QVariant, which turns into an empty string, so an absent
    // value and a blank one are treated alike.
    const QString author = item.value(QStringLiteral("author")).toString();
    if (!author.isEmpty() && !VLString::containsEmailAddress(author))
        fail(QStringLiteral("author"), tr("Author does not contain an email address."),
             tr("Enter an email address for the author, or remove the contents of the Author field. To include "
                "both an email address and a name, place the name in parentheses after the email address, like "
                "so: name@example.com (Your Name)."));
    const QString guid = item.value(QStringLiteral("guid")).toString();
    // Only the start is compared, so both http and https addresses pass, and the comparison is
    // case-sensitive. An empty ID is accepted even with the flag set.
    if (item.value(QStringLiteral("isPermaLink")).toBool() && !guid.isEmpty() &&
        !guid.startsWith(QLatin1String("http")))
        fail(QStringLiteral("guid"), tr("Unique ID is a PermaLink but not a web address."),
             tr("When Unique ID is a PermaLink it should point to an address that can be opened in a web "
                "browser. Enter a valid web address or uncheck PermaLink."));
    const QString type = checked->enclosureDefaultValues().value(QStringLiteral("type")).toString();
    // The enclosure type is optional. Its error goes under "enclosureType", although the value
    // itself is kept under "type".
    if (!type.isEmpty() && !isMIMEFormed(type))
        fail(QStringLiteral("enclosureType"), tr("Invalid Enclosure Type specified."),
             tr("Enter a valid MIME type for the enclosure. Click on the action menu next to the URL field to "
                "retrieve this information from the server or a file on disk."));
    return errors;
}
