/*
 * Lists the podcast default values a template can hold and validates three of them: author,
 * keywords and image address. The two methods are tied by key strings, since the keys in the field
 * list are the ones the validation looks up and files its errors under. Validation reads the
 * current template, changes nothing in it and gathers its findings instead of stopping at the
 * first.
 */
#include "VLiTunesTemplateViewController.h"

#include "feedxml/VLiTunesAttributes.h"

namespace {

// The extension of the address's last path component, without the dot; empty when it has none.
QString artworkAddressExtension(const QString &address)
{
    // Cutting at the last slash first keeps dots in the host or folders out of the search:
    // "site.example/art" leaves "art", which has no dot, so the result is empty.
    const QString last = address.section(u'/', -1);
    const qsizetype dot = last.lastIndexOf(u'.');
    return dot < 0 ? QString() : last.mid(dot + 1);
}

} // namespace

// Renaming "author", "keywords" or "imageURL" here alone would leave the validation reading an
// absent key, which comes out as an empty string and passes.
std::vector<VLTemplateViewController::DefaultValueField>
VLiTunesTemplateViewController::defaultValueFields() const
{
    return {
        {VLTemplate::ITunesDefaultValues, QStringLiteral("author"), tr("Podcast Author"), ValueKind::Text},
        {VLTemplate::ITunesDefaultValues, QStringLiteral("subtitle"), tr("Subtitle"), ValueKind::Text},
        {VLTemplate::ITunesDefaultValues, QStringLiteral("summary"), tr("Summary"), ValueKind::Text},
        {VLTemplate::ITunesDefaultValues, QStringLiteral("keywords"), tr("Keywords"), ValueKind::Text},
        {VLTemplate::ITunesDefaultValues, QStringLiteral("imageURL"), tr("Image"), ValueKind::Text},
        {VLTemplate::ITunesDefaultValues, QStringLiteral("explicitFlag"), tr("Explicit"), ValueKind::Integer},
        {VLTemplate::ITunesDefaultValues, QStringLiteral("blockFlag"), tr("Block"), ValueKind::Flag},
        {VLTemplate::ITunesDefaultValues, QStringLiteral("title"), tr("Episode Title"), ValueKind::Text},
        {VLTemplate::ITunesDefaultValues, QStringLiteral("season"), tr("Season"), ValueKind::Integer},
        {VLTemplate::ITunesDefaultValues, QStringLiteral("episode"), tr("Episode"), ValueKind::Integer},
        {VLTemplate::ITunesDefaultValues, QStringLiteral("episodeType"), tr("Episode Type"),
         ValueKind::Integer},
        {VLTemplate::ITunesDefaultValues, QStringLiteral("isCloseCaptioned"), tr("Closed Captioned"),
         ValueKind::Flag},
    };
}

VLValidationErrors VLiTunesTemplateViewController::templateValidationErrors() const
{
    VLValidationErrors errors;
    const VLTemplate *checked = currentTemplate();
    if (!checked || !checked->useiTunesExtension())
        return errors;
    const auto fail = [&errors](const QString &key, const QString &domain, const QString &description,
                                const QString &reason) {
        VLValidation::addError(errors, key,
                               VLError::withDescription(domain, VLTemplate::InvalidTemplateValueError, description,
                                                        reason));
    };
    // Each arg() call fills the lowest-numbered marker left, so name, limit and length must stay
    // in this order.
    const auto tooLong = [](const QString &field, qsizetype length) {
        return tr("The %1 field can contain a maximum of %2 characters but the current length of this field is %3 "
                  "characters.")
            .arg(field)
            .arg(VLiTunesAttributes::MaximumFieldLength)
            .arg(length);
    };
    // The size() calls below count UTF-16 units, so most emoji count at least twice. A value of
    // exactly the maximum passes.
    const qsizetype maximum = VLiTunesAttributes::MaximumFieldLength;
    const QVariantMap values = checked->iTunesDefaultValues();
    const QString author = values.value(QStringLiteral("author")).toString();
    if (author.size() > maximum)
        fail(QStringLiteral("author"), VLTemplateErrorDomain, tr("Podcast Author is too long."),
             tooLong(tr("Podcast Author"), author.size()));
    const QString keywords = values.value(QStringLiteral("keywords")).toString();
    if (keywords.size() > maximum)
        fail(QStringLiteral("keywords"), VLTemplateErrorDomain, tr("Podcast Keywords is too long."),
             tooLong(tr("Podcast Keywords"), keywords.size()));
    // One space may belong to a single two-word keyword, so "daily news" passes; "news tech
    // science" has two spaces and no comma and fails. A single comma anywhere is enough to pass.
    if (keywords.count(u' ') >= 2 && !keywords.contains(u','))
        fail(QStringLiteral("keywords"), VLTemplateErrorDomain, tr("Podcast Keywords should be separated using commas."),
             tr("Use commas to separate keywords."));
    const QString imageURL = values.value(QStringLiteral("imageURL")).toString();
    if (!imageURL.isEmpty()) {
        // Lower-casing lets "Cover.JPG" pass. The address itself must end in the extension:
        // "cover.jpg?v=2" gives "jpg?v=2" and is refused.
        const QString extension = artworkAddressExtension(imageURL).toLower();
        if (extension != QLatin1String("jpg") && extension != QLatin1String("png"))
            fail(QStringLiteral("imageURL"), VLiTunesAttributes::ErrorDomain,
                 tr("Podcast Image is not a JPEG or PNG image."),
                 tr("Enter the URL for an image ending in \".png\" or \".jpg\" or remove the contents of the Image "
                    "field."));
        // Checked apart from the extension, so one address can be reported for both reasons under
        // the same key.
        if (imageURL.size() > maximum)
            fail(QStringLiteral("imageURL"), VLiTunesAttributes::ErrorDomain, tr("Podcast Artwork URL is too long."),
                 tooLong(tr("Podcast Artwork"), imageURL.size()));
    }
    return errors;
}
