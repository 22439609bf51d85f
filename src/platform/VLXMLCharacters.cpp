#include "VLXMLCharacters.h"

bool VLXMLCharacters::isXMLCharacter(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

bool VLXMLCharacters::isAllowedText(const QString &text)
{
    // Every unit from the space to just below the surrogates is allowed, so only the others are looked
    // at closely.
    const char16_t *characters = reinterpret_cast<const char16_t *>(text.constData());
    const qsizetype length = text.size();
    for (qsizetype i = 0; i < length; ++i) {
        const char16_t c = characters[i];
        if (c >= 0x20 && c < 0xD800)
            continue;
        if (QChar::isHighSurrogate(c) && i + 1 < length && QChar::isLowSurrogate(characters[i + 1]))
            ++i;
        else if (QChar::isSurrogate(c) || !isXMLCharacter(c))
            return false;
    }
    return true;
}

QString VLXMLCharacters::allowedText(const QString &text)
{
    if (isAllowedText(text))
        return text;
    QString kept;
    kept.reserve(text.size());
    const char16_t *characters = reinterpret_cast<const char16_t *>(text.constData());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = characters[i];
        if (QChar::isHighSurrogate(c)) {
            if (i + 1 < text.size() && QChar::isLowSurrogate(characters[i + 1])) {
                kept.append(text.constData() + i, 2);
                ++i;
            }
        } else if (!QChar::isLowSurrogate(c) && isXMLCharacter(c)) {
            kept.append(QChar(c));
        }
    }
    return kept;
}
