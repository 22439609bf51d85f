/*
 * Moves an image between markup, editable fields and recent-item maps. Parsing splits an img
 * element into fields and two lists of leftovers, otherAttributes and otherDeclarations;
 * imageTag() and styleText() join them again, so an edit keeps what the fields can't show. The
 * parsers add to those lists without emptying them, so reset() belongs before a second parse. The
 * setters carry side effects (a derived alternative text, a linked dimension), which the parsing
 * and recent-item code avoids or overwrites.
 */
#include "VLHTMLImageFields.h"

#include "VLHTMLImageAlignmentTransformer.h"
#include "VLMarkdownLinkSyntax.h"
#include "platform/VLColorExtensions.h"
#include "platform/VLXMLEventParser.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace {

// Keys shared by recentItem() and useRecentItem(): an entry written under another name is passed
// over when it is read back.
const QString ImageSrcStringKey = QStringLiteral("srcString");
const QString ImageAltKey = QStringLiteral("alt");
const QString ImageTitleKey = QStringLiteral("title");
const QString ImageHeightKey = QStringLiteral("height");
const QString ImageWidthKey = QStringLiteral("width");
const QString ImageBorderKey = QStringLiteral("border");
const QString ImageMarginKey = QStringLiteral("margin");
const QString ImagePaddingKey = QStringLiteral("padding");
const QString ImageFloatStyleKey = QStringLiteral("floatStyle");
const QString ImageBorderStyleKey = QStringLiteral("borderStyle");
const QString ImageBorderColorKey = QStringLiteral("borderColorHexString");

// The attributes the sheet has fields for; every other one is kept.
const QStringList ImageFieldAttributes = {QStringLiteral("src"),   QStringLiteral("alt"),
                                          QStringLiteral("title"), QStringLiteral("height"),
                                          QStringLiteral("width"), QStringLiteral("border"),
                                          QStringLiteral("style")};

// The leading digits of a value ("100px" gives 100); 0 without any.
int leadingImageNumber(const QString &value)
{
    // Nine digits at most, so toInt() cannot overflow an int. A sign is no digit: "-5" gives 0.
    static const QRegularExpression digits(QStringLiteral("^\\s*(\\d{1,9})"));
    const QRegularExpressionMatch match = digits.match(value);
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}

// A value the number fields hold exactly: one length in pixels ("4px", "4").
std::optional<int> singlePixelLength(const QString &value)
{
    // The whole value has to match: "4em", "-4px" and "4px 8px" give none, and so does a number of
    // ten digits.
    static const QRegularExpression length(QStringLiteral("^(\\d{1,9})(px)?$"));
    const QRegularExpressionMatch match = length.match(value);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1).toInt();
}

QString imageTr(const char *text)
{
    // The context is part of the lookup key, so the translations of these texts must be filed
    // under this same name.
    return QCoreApplication::translate("VLHTMLImagePanel", text);
}

} // namespace

std::optional<QColor> VLHTMLImageFields::borderColorFromHexString(const QString &text)
{
    // Six digits exactly; the short form "#fff" is refused, and takeStyleDeclaration() then leaves
    // such a colour among the kept declarations.
    static const QRegularExpression hex(QStringLiteral("^#?[0-9A-Fa-f]{6}$"));
    const QString value = text.trimmed();
    if (!hex.match(value).hasMatch())
        return std::nullopt;
    return VLColorExtensions::colorWithHexString(value.mid(value.startsWith(u'#') ? 1 : 0), 1.0);
}

void VLHTMLImageFields::reset()
{
    // Saved first, because the assignment below puts every member back to its initial value.
    const bool constrain = constrainProportions;
    *this = VLHTMLImageFields();
    constrainProportions = constrain;
}

void VLHTMLImageFields::setSrc(const QUrl &url)
{
    src = url;
    // A text already entered stays. Only the last suffix is dropped, so "photo.big.jpg" gives
    // "photo.big"; an address that ends in "/" has no file name and leaves the text empty.
    if (alt.isEmpty() && !url.fileName().isEmpty())
        alt = QFileInfo(url.fileName()).completeBaseName();
}

void VLHTMLImageFields::setWidth(int newWidth)
{
    // Must run before width is overwritten, as the ratio comes from the old pair: 300 × 200 set to
    // width 100 gives floor(66.67) = 66. The product is formed as a double, so it can't overflow
    // an int. A current width of 0 has no ratio and would divide by zero.
    if (newWidth != width && width > 0 && constrainProportions)
        height = int(std::floor(double(height) * newWidth / width));
    width = newWidth;
}

void VLHTMLImageFields::setHeight(int newHeight)
{
    // The mirror of setWidth(). Flooring loses the fraction, so going back is not exact: 100 × 66
    // set to height 200 gives a width of 303, not 300.
    if (newHeight != height && height > 0 && constrainProportions)
        width = int(std::floor(double(width) * newHeight / height));
    height = newHeight;
}

int VLHTMLImageFields::alignmentIndex() const
{
    // The first "align" in any letter case decides; setAlignmentIndex() picks the same one.
    for (const auto &[name, value] : otherAttributes) {
        if (name.compare(QLatin1String("align"), Qt::CaseInsensitive) == 0)
            return VLHTMLImageAlignmentTransformer::transformedValue(value).toInt();
    }
    return 0;
}

void VLHTMLImageFields::setAlignmentIndex(int index)
{
    // Empty for index 0 and for an index outside the list, which then both count as "no
    // alignment".
    const QString keyword = VLHTMLImageAlignmentTransformer::reverseTransformedValue(index).toString();
    const auto isAlign = [](const std::pair<QString, QString> &attribute) {
        return attribute.first.compare(QLatin1String("align"), Qt::CaseInsensitive) == 0;
    };
    const auto found = std::find_if(otherAttributes.begin(), otherAttributes.end(), isAlign);
    if (!keyword.isEmpty()) {
        // Overwritten in place, so the attribute keeps its position and its name's spelling.
        if (found != otherAttributes.end())
            found->second = keyword;
        else
            otherAttributes.append({QStringLiteral("align"), keyword});
    } else if (found != otherAttributes.end() && alignmentIndex() != 0) {
        // Reached only when the present keyword is a listed one: choosing 0 drops "left" but keeps
        // "center", which the pop-up shows as 0 as well.
        otherAttributes.erase(found);
    }
}

void VLHTMLImageFields::parseText(const QString &selectedText)
{
    if (selectedText.isEmpty())
        return;
    std::optional<VLXMLEventParser::ElementStart> first;
    VLXMLEventParser::parse(
        selectedText.toUtf8(),
        [&first](const VLXMLEventParser::ElementStart &element) {
            // Returning false asks the parser to stop, so a later element does not take the first
            // one's place.
            first = element;
            return false;
        },
        nullptr);
    if (!first || first->name.compare(QLatin1String("img"), Qt::CaseInsensitive) != 0)
        return;

    QHash<QString, QString> attributes;
    for (const auto &[name, value] : first->attributes) {
        // Looked up in lower case, so "SRC" is found too, while otherAttributes keeps the name as
        // spelled. Of two names that differ only in case the later value wins.
        attributes.insert(name.toLower(), value);
        if (!ImageFieldAttributes.contains(name.toLower()))
            otherAttributes.append({name, value});
    }
    setSrc(QUrl(attributes.value(QStringLiteral("src"))));
    // Written to the field and not through setHeight(), so constrainProportions cannot alter the
    // sizes read. An absent or empty attribute leaves the field as it was.
    if (const QString value = attributes.value(QStringLiteral("height")); !value.isEmpty())
        height = leadingImageNumber(value);
    if (const QString value = attributes.value(QStringLiteral("width")); !value.isEmpty())
        width = leadingImageNumber(value);
    // The attribute is not kept as such: styleText() writes the number back as "border-width".
    if (const QString value = attributes.value(QStringLiteral("border")); !value.isEmpty())
        border = leadingImageNumber(value);
    // Has to follow setSrc(), which may have filled in the file name: an img without "alt" must
    // end with an empty text, so that insertionProblem() asks for one.
    alt = attributes.value(QStringLiteral("alt"));
    title = attributes.value(QStringLiteral("title"));
    // Comes after the border attribute, so a "border-width" in the style replaces its number.
    if (const QString style = attributes.value(QStringLiteral("style")); !style.isEmpty())
        parseStyle(style);
}

void VLHTMLImageFields::parseStyle(const QString &style)
{
    for (const QString &part : style.split(u';')) {
        const QString declaration = part.trimmed();
        if (declaration.isEmpty())
            continue;
        const qsizetype colon = declaration.indexOf(u':');
        // Only the property is lowered; the value keeps its case for writing back.
        const QString property = declaration.left(colon).trimmed().toLower();
        const QString value = colon < 0 ? QString() : declaration.mid(colon + 1).trimmed();
        // A declaration goes into a field only when the field holds it exactly; "margin: 4px 8px",
        // "margin-top", a named colour and the like are written back as they were.
        if (colon < 0 || value.isEmpty() || !takeStyleDeclaration(property, value))
            otherDeclarations.append(declaration);
    }
}

// The order of the tests matters. A value unfit for the text and colour properties falls through
// to the length test, which turns it away: "border-color: red" is neither a hex colour nor a
// length, so it returns false and is kept. The properties below that test can rely on a length, so
// a new pixel property belongs there and a new text property above it.
bool VLHTMLImageFields::takeStyleDeclaration(const QString &property, const QString &value)
{
    if (property == QLatin1String("float")) {
        floatStyle = value;
    } else if (property == QLatin1String("border-style") && !value.contains(u' ')) {
        borderStyle = value;
    } else if (const std::optional<QColor> color = borderColorFromHexString(value); property == QLatin1String("border-color") && color) {
        borderColor = *color;
    } else if (const std::optional<int> length = singlePixelLength(value); !length) {
        return false;
    } else if (property == QLatin1String("border-width")) {
        border = *length;
    } else if (property == QLatin1String("margin")) {
        margin = *length;
    } else if (property == QLatin1String("padding")) {
        padding = *length;
    } else {
        return false;
    }
    return true;
}

void VLHTMLImageFields::parseMarkdownText(const QString &selectedText)
{
    parseText(VLMarkdownLinkSyntax::selectedElementOfMarkdown(selectedText, QStringLiteral("!["),
                                                              QStringLiteral("img")));
}

QString VLHTMLImageFields::styleText() const
{
    // Each part ends in "; " and the last space is trimmed: border 2 with style "solid" gives
    // "border-width: 2px; border-style: solid;".
    QString style;
    if (!floatStyle.isEmpty())
        style += QStringLiteral("float: %1; ").arg(floatStyle);
    if (border > 0)
        style += QStringLiteral("border-width: %1px; ").arg(border);
    if (!borderStyle.isEmpty())
        style += QStringLiteral("border-style: %1; ").arg(borderStyle);
    // A colour without a width or a style would draw no border of its own, so it is left out.
    if (borderColor.isValid() && (border > 0 || !borderStyle.isEmpty()))
        style += QStringLiteral("border-color: %1; ").arg(VLColorExtensions::hexString(borderColor));
    if (padding != 0)
        style += QStringLiteral("padding: %1px; ").arg(padding);
    if (margin != 0)
        style += QStringLiteral("margin: %1px; ").arg(margin);
    // Placed last because in CSS the later declaration wins: a kept "margin-top: 2px" overrides
    // the "margin: 4px" written before it.
    for (const QString &declaration : otherDeclarations)
        style += declaration + QStringLiteral("; ");
    return style.trimmed();
}

VLHTMLTag VLHTMLImageFields::imageTag() const
{
    VLHTMLTag image = VLHTMLTag::tagWithName(QStringLiteral("img"), true);
    QVariantMap attributes{{QStringLiteral("src"), src.toString(QUrl::FullyEncoded)}};
    // The map sorts by key, so the order of writing is recorded separately; addAttribute() keeps
    // the two in step.
    QStringList order{QStringLiteral("src")};
    const auto addAttribute = [&](const QString &name, const QVariant &value) {
        attributes.insert(name, value);
        order.append(name);
    };
    if (!alt.isEmpty())
        addAttribute(QStringLiteral("alt"), alt);
    if (!title.isEmpty())
        addAttribute(QStringLiteral("title"), title);
    // 0 stands for "not given" and writes no attribute.
    if (height > 0)
        addAttribute(QStringLiteral("height"), height);
    if (width > 0)
        addAttribute(QStringLiteral("width"), width);
    if (const QString style = styleText(); !style.isEmpty())
        addAttribute(QStringLiteral("style"), style);
    for (const auto &[name, value] : otherAttributes) {
        // The fields' values go first, so a kept attribute of the same name cannot replace one,
        // nor enter the order twice.
        if (!attributes.contains(name))
            addAttribute(name, value);
    }
    image.setAttributes(attributes);
    image.setAttributeOrder(order);
    return image;
}

QString VLHTMLImageFields::markdownText() const
{
    // Carries the address and the two texts; size, style and kept attributes have no place in this
    // form.
    return VLMarkdownLinkSyntax::markdownLink(alt, src, title, true);
}

std::optional<std::pair<QString, QString>> VLHTMLImageFields::insertionProblem() const
{
    // The first problem found is the one reported, so the order is that of the messages a user
    // meets.
    if (src.isEmpty())
        return std::pair{imageTr("No image URL entered!"), imageTr("Enter a valid image URL and try again.")};
    if (alt.isEmpty())
        return std::pair{imageTr("No Alt Text entered!"),
                         imageTr("Enter some alternative text for when the image cannot be displayed or seen.")};
    // True when exactly one is 0: 300 × 0 is refused, while 0 × 0 passes as "no size given".
    if ((width == 0) != (height == 0))
        return std::pair{imageTr("If either is specified, both image width and height must be greater than 0."),
                         imageTr("Enter the dimensions of the image (or click the Fetch button to retrieve them "
                                 "from the web) and try again.")};
    return std::nullopt;
}

QVariantMap VLHTMLImageFields::recentItem() const
{
    // The numbers are stored even when 0, so reading the entry back also clears a number set
    // before. Texts and colour are stored only when set, so their absence leaves the present
    // value. Kept attributes and declarations are not part of an entry.
    QVariantMap item{{ImageSrcStringKey, src.toString(QUrl::FullyEncoded)},
                     {ImageHeightKey, height},
                     {ImageWidthKey, width},
                     {ImageBorderKey, border},
                     {ImageMarginKey, margin},
                     {ImagePaddingKey, padding}};
    if (!alt.isEmpty())
        item.insert(ImageAltKey, alt);
    if (!title.isEmpty())
        item.insert(ImageTitleKey, title);
    if (!floatStyle.isEmpty())
        item.insert(ImageFloatStyleKey, floatStyle);
    if (!borderStyle.isEmpty())
        item.insert(ImageBorderStyleKey, borderStyle);
    if (borderColor.isValid())
        item.insert(ImageBorderColorKey, VLColorExtensions::hexString(borderColor));
    return item;
}

void VLHTMLImageFields::useRecentItem(const QVariantMap &item)
{
    // One helper for text and number fields: the converter fits the field's type, and a missing
    // key leaves the field untouched.
    const auto take = [&item](const QString &key, auto &field, auto convert) {
        if (item.contains(key))
            field = convert(item.value(key));
    };
    const auto toText = [](const QVariant &value) { return value.toString(); };
    const auto toNumber = [](const QVariant &value) { return value.toInt(); };
    // Assigned without setSrc(), which would make up an alternative text for an entry that has
    // none.
    if (item.contains(ImageSrcStringKey))
        src = QUrl(item.value(ImageSrcStringKey).toString());
    take(ImageAltKey, alt, toText);
    take(ImageTitleKey, title, toText);
    take(ImageWidthKey, width, toNumber);
    take(ImageHeightKey, height, toNumber);
    take(ImageBorderKey, border, toNumber);
    take(ImageMarginKey, margin, toNumber);
    take(ImagePaddingKey, padding, toNumber);
    take(ImageFloatStyleKey, floatStyle, toText);
    take(ImageBorderStyleKey, borderStyle, toText);
    if (item.contains(ImageBorderColorKey)) {
        QString hex = item.value(ImageBorderColorKey).toString();
        // The parser of colours is given bare digits here, so an entry with or without "#" reads
        // the same.
        if (hex.startsWith(u'#'))
            hex.remove(0, 1);
        borderColor = VLColorExtensions::colorWithHexString(hex, 1.0);
    }
}
