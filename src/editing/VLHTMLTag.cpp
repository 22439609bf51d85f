/*
 * Holds a fixed table of element prototypes looked up by code, and turns an element with its
 * attributes into HTML or Markdown text. A caller gets a prototype through tagWithCode() and
 * copies it before changing it. HTMLString() joins the name, the text from attributesString() and
 * the value; markdownString() converts that same HTML, so an attribute left out of the one never
 * reaches the other.
 */
#include "VLHTMLTag.h"

#include "model/VLStringEntities.h"
#include "model/VLStringMarkdown.h"

#include <QHash>
#include <QLocale>
#include <QSet>
#include <QUrl>

#include <cmath>

namespace {

const QHash<int, VLHTMLTag> &registeredHTMLTags()
{
    // Built once, on the first call, and never changed afterwards, so the pointers tagWithCode()
    // hands out into it stay valid.
    static const QHash<int, VLHTMLTag> tags = [] {
        const struct
        {
            int code;
            const char *name;
        } table[] = {
            {100, "b"},   {101, "i"},    {102, "strong"}, {103, "em"},   {104, "u"},          {105, "del"},
            {200, "h1"},  {201, "h2"},   {202, "h3"},     {203, "h4"},   {204, "h5"},         {205, "h6"},
            {300, "div"}, {301, "p"},    {302, "br"},     {303, "span"}, {304, "blockquote"}, {305, "pre"},
            {400, "ol"},  {401, "ul"},   {402, "li"},
        };
        QHash<int, VLHTMLTag> registered;
        // Only 302, br, is registered as self-closing.
        for (const auto &entry : table)
            registered.insert(entry.code, VLHTMLTag::tagWithName(QString::fromLatin1(entry.name), entry.code == 302));
        return registered;
    }();
    return tags;
}

bool isNumberAttribute(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Float:
    case QMetaType::Double:
        return true;
    default:
        return false;
    }
}

bool isFloatingAttribute(const QVariant &value)
{
    return value.typeId() == QMetaType::Float || value.typeId() == QMetaType::Double;
}

// Whether the number's integer value, cut towards zero, is 0: a width of 0.5 is no width.
bool hasIntegerValueZero(const QVariant &number)
{
    // Truncation makes 0.5 and -0.9 both count as 0, while 1.5 does not; a false boolean is 0 as
    // well.
    return isFloatingAttribute(number) ? std::trunc(number.toDouble()) == 0 : number.toLongLong() == 0;
}

// Whole numbers and booleans as digits, others in their shortest exact form.
QString attributeNumberText(const QVariant &number)
{
    // An unsigned 64-bit value gets its own branch because one above 9223372036854775807 would
    // turn negative as a signed number.
    if (!isFloatingAttribute(number))
        return number.typeId() == QMetaType::ULongLong ? QString::number(number.toULongLong())
                                                        : QString::number(number.toLongLong());
    return QString::number(number.toDouble(), 'g', QLocale::FloatingPointShortest);
}

} // namespace

const VLHTMLTag *VLHTMLTag::tagWithCode(int code)
{
    const QHash<int, VLHTMLTag> &tags = registeredHTMLTags();
    const auto found = tags.constFind(code);
    return found == tags.constEnd() ? nullptr : &*found;
}

VLHTMLTag VLHTMLTag::tagWithName(const QString &name, bool isEmpty)
{
    VLHTMLTag tag;
    tag.m_name = name;
    tag.m_isEmpty = isEmpty;
    return tag;
}

bool VLHTMLTag::tagCodeAppropriateForMarkdown(int code)
{
    // An unregistered code answers true too: this does not check that the code exists.
    return code != 300 && code != 301 && code != 302 && code != 303 && code != 400 && code != 401;
}

bool VLHTMLTag::hasMarkdownEquivalent() const
{
    static const QSet<QString> names = {
        QStringLiteral("b"),  QStringLiteral("i"),  QStringLiteral("strong"),     QStringLiteral("em"),
        QStringLiteral("u"),  QStringLiteral("h1"), QStringLiteral("h2"),         QStringLiteral("h3"),
        QStringLiteral("h4"), QStringLiteral("h5"), QStringLiteral("h6"),         QStringLiteral("blockquote"),
        QStringLiteral("li"), QStringLiteral("strike"), QStringLiteral("del")};
    return names.contains(m_name);
}

QString VLHTMLTag::attributesString() const
{
    QString text;
    // The order list drives the output: a name listed twice is written twice, and an attribute
    // that is not listed is skipped.
    for (const QString &name : m_attributeOrder) {
        const auto found = m_attributes.constFind(name);
        if (found == m_attributes.constEnd() || found->isNull())
            continue;
        const QVariant &value = *found;
        QString written;
        if (value.typeId() == QMetaType::QString) {
            written = VLString::stringByEncodingEntities(value.toString());
        } else if (value.typeId() == QMetaType::QUrl) {
            written = value.toUrl().toString(QUrl::FullyEncoded);
        } else if (isNumberAttribute(value)) {
            // The whole attribute goes, name included: a width of 0 writes nothing, while 40
            // writes width="40" after a space.
            if (hasIntegerValueZero(value))
                continue;
            written = attributeNumberText(value);
        } else {
            written = value.toString();
        }
        text += QStringLiteral(" %1=\"%2\"").arg(name, written);
    }
    return text;
}

QString VLHTMLTag::markdownString() const
{
    return VLString::stringByConvertingHTMLToMarkdown(HTMLString());
}

QString VLHTMLTag::HTMLString() const
{
    const QString attributes = attributesString();
    // A value set on a self-closing element is not written.
    if (m_isEmpty)
        return QStringLiteral("<%1%2/>").arg(m_name, attributes);
    // One arg() call fills the markers in a single pass, so a "%3" inside an attribute, as in the
    // encoded address "a%3Fb", is not replaced with the value as it would be with chained calls.
    if (!m_value.isEmpty())
        return QStringLiteral("<%1%2>%3</%1>").arg(m_name, attributes, m_value);
    return QStringLiteral("<%1%2></%1>").arg(m_name, attributes);
}
