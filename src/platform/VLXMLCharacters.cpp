#include "VLXMLCharacters.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

bool VLXMLCharacters::isXMLCharacter(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

namespace {

#if defined(__SSE2__)
// Whether the eight units from there on all lie from the space to just below the surrogates, the units
// XML allows without a closer look. Long descriptions are checked at every write, so eight at a time.
bool areEightPlainXMLUnits(const char16_t *units)
{
    // c - 0x20 < 0xD800 - 0x20, unsigned; SSE2 compares signed, so both sides are moved by 0x8000.
    const __m128i bias = _mm_set1_epi16(short(0x8000));
    const __m128i loaded = _mm_loadu_si128(reinterpret_cast<const __m128i *>(units));
    const __m128i shifted = _mm_xor_si128(_mm_sub_epi16(loaded, _mm_set1_epi16(0x20)), bias);
    const __m128i inRange = _mm_cmplt_epi16(shifted, _mm_set1_epi16(short((0xD800 - 0x20) ^ 0x8000)));
    return _mm_movemask_epi8(inRange) == 0xFFFF;
}
#endif

} // namespace

bool VLXMLCharacters::isAllowedText(const QString &text)
{
    // Every unit from the space to just below the surrogates is allowed, so only the others are looked
    // at closely.
    const char16_t *characters = reinterpret_cast<const char16_t *>(text.constData());
    const qsizetype length = text.size();
    qsizetype i = 0;
    while (i < length) {
#if defined(__SSE2__)
        if (length - i >= 8 && areEightPlainXMLUnits(characters + i)) {
            i += 8;
            continue;
        }
#endif
        const char16_t c = characters[i];
        if (c >= 0x20 && c < 0xD800)
            ++i;
        else if (QChar::isHighSurrogate(c) && i + 1 < length && QChar::isLowSurrogate(characters[i + 1]))
            i += 2;
        else if (QChar::isSurrogate(c) || !isXMLCharacter(c))
            return false;
        else
            ++i;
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
