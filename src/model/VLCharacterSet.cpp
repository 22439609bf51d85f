/*
 * Stores a set of code points in two halves: a bitmap below 0x10000 and sorted ranges from there
 * up. Text is split into code points by codePointAt, and insertion, removal and lookup all choose
 * the half by that same boundary. Data is shared between copies, and the first non-const access
 * through d gives a set its own. Most named sets are built on first use and kept in a local
 * static; the two delimiter sets are put together on each call.
 */
#include "VLCharacterSet.h"

#include <QChar>

#include <algorithm>
#include <array>
#include <initializer_list>
#include <vector>

namespace {

constexpr char32_t FirstSupplementaryCodePoint = 0x10000;
constexpr char32_t LastCodePoint = 0x10FFFF;

struct Range
{
    char32_t first;
    char32_t last;
};

} // namespace

struct VLCharacterSet::Data : QSharedData
{
    // 65536 / 64 gives 1024 words, or 8 KiB, which is copied whenever a shared set is first
    // changed. The braces zero it, so a new set is empty.
    std::array<quint64, 0x10000 / 64> bmp{};
    std::vector<Range> supplementary; // sorted, neither overlapping nor touching

    void setBit(char32_t codePoint, bool on)
    {
        // U+0041 is 65, so it lands in word 1, bit 1. The code point must be below 0x10000, as the
        // index is not checked, and the 1 must be 64 bits wide for shifts up to 63.
        const quint64 bit = quint64(1) << (codePoint % 64);
        if (on)
            bmp[codePoint / 64] |= bit;
        else
            bmp[codePoint / 64] &= ~bit;
    }

    void addSupplementary(Range range)
    {
        // Sets are mostly built in ascending order, which needs no re-sorting.
        if (supplementary.empty() || range.first > supplementary.back().last + 1) {
            // A gap of at least one code point is required: after a range ending at 0x1F600,
            // 0x1F602 is appended here, while 0x1F601 touches it and goes on to be merged.
            supplementary.push_back(range);
            return;
        }
        supplementary.push_back(range);
        normaliseSupplementary();
    }

    void normaliseSupplementary()
    {
        std::sort(supplementary.begin(), supplementary.end(),
                  [](const Range &a, const Range &b) { return a.first < b.first; });
        std::vector<Range> merged;
        // Relies on the sort by first. The ranges 0x10000-0x10005, 0x10002-0x10003 and
        // 0x10006-0x10008 become 0x10000-0x10008: max keeps the nested second from shortening the
        // first, and + 1 joins the touching third.
        for (const Range &r : supplementary) {
            if (!merged.empty() && r.first <= merged.back().last + 1)
                merged.back().last = std::max(merged.back().last, r.last);
            else
                merged.push_back(r);
        }
        supplementary = std::move(merged);
    }

    void removeSupplementary(char32_t codePoint)
    {
        for (auto it = supplementary.begin(); it != supplementary.end(); ++it) {
            if (codePoint < it->first || codePoint > it->last)
                continue;
            // Copied because erase destroys the element. The upper remainder goes in first and the
            // lower one before it, which keeps the order: taking 0x1F601 out of 0x1F600-0x1F602
            // leaves 0x1F600 and 0x1F602 as two ranges. A range of one code point simply
            // disappears.
            const Range original = *it;
            it = supplementary.erase(it);
            if (codePoint < original.last)
                it = supplementary.insert(it, Range{codePoint + 1, original.last});
            if (codePoint > original.first)
                supplementary.insert(it, Range{original.first, codePoint - 1});
            // Ranges do not overlap, so no other can hold the code point; the loop must also stop
            // because the last insert may have invalidated the iterator.
            return;
        }
    }
};

// These members are defined here, not in the header, because QSharedDataPointer needs the complete
// Data type to copy or delete it.
VLCharacterSet::VLCharacterSet() : d(new Data) {}
VLCharacterSet::~VLCharacterSet() = default;
VLCharacterSet::VLCharacterSet(const VLCharacterSet &other) = default;
VLCharacterSet &VLCharacterSet::operator=(const VLCharacterSet &other) = default;

VLCharacterSet VLCharacterSet::fromString(QStringView characters)
{
    VLCharacterSet set;
    set.insertCharactersInString(characters);
    return set;
}

bool VLCharacterSet::contains(char32_t codePoint) const
{
    if (codePoint < FirstSupplementaryCodePoint)
        return (d->bmp[codePoint / 64] >> (codePoint % 64)) & 1;
    const auto &ranges = d->supplementary;
    // Finds the first range starting after the code point, so only the range before it can contain
    // it. This depends on the ranges being sorted and separate.
    const auto it = std::upper_bound(ranges.begin(), ranges.end(), codePoint,
                                     [](char32_t value, const Range &r) { return value < r.first; });
    return it != ranges.begin() && codePoint <= std::prev(it)->last;
}

char32_t VLCharacterSet::codePointAt(QStringView text, qsizetype index, qsizetype *length)
{
    const char16_t unit = text[index].unicode();
    // The bounds test must come before the next unit is read. The units D83D DE00 give U+1F600
    // with length 2; a high surrogate at the end of the text is returned as it is, with length 1.
    if (QChar::isHighSurrogate(unit) && index + 1 < text.size() && text[index + 1].isLowSurrogate()) {
        *length = 2;
        return QChar::surrogateToUcs4(unit, text[index + 1].unicode());
    }
    *length = 1;
    return unit;
}

void VLCharacterSet::insert(char32_t codePoint)
{
    insertRange(codePoint, codePoint);
}

void VLCharacterSet::insertRange(char32_t first, char32_t last)
{
    // Clamping comes before the empty test, so a range wholly above 0x10FFFF is dropped along with
    // a reversed one.
    last = std::min(last, LastCodePoint);
    if (first > last)
        return;
    // A range across the boundary is split: 0xFFFE-0x10001 sets two bits here and adds
    // 0x10000-0x10001 below.
    for (char32_t c = first; c <= last && c < FirstSupplementaryCodePoint; ++c)
        d->setBit(c, true);
    if (last >= FirstSupplementaryCodePoint)
        d->addSupplementary(Range{std::max(first, FirstSupplementaryCodePoint), last});
}

void VLCharacterSet::insertCharactersInString(QStringView characters)
{
    qsizetype length = 0;
    // codePointAt reports a length of 1 or 2, so the loop always advances and never starts inside
    // a pair.
    for (qsizetype i = 0; i < characters.size(); i += length)
        insert(codePointAt(characters, i, &length));
}

void VLCharacterSet::insertSet(const VLCharacterSet &other)
{
    for (std::size_t i = 0; i < d->bmp.size(); ++i)
        d->bmp[i] |= other.d->bmp[i];
    // Appending leaves the ranges out of order, so they must be normalised before any lookup.
    d->supplementary.insert(d->supplementary.end(), other.d->supplementary.begin(),
                            other.d->supplementary.end());
    d->normaliseSupplementary();
}

void VLCharacterSet::removeCharactersInString(QStringView characters)
{
    qsizetype length = 0;
    for (qsizetype i = 0; i < characters.size(); i += length) {
        const char32_t c = codePointAt(characters, i, &length);
        if (c < FirstSupplementaryCodePoint)
            d->setBit(c, false);
        else
            d->removeSupplementary(c);
    }
}

namespace {

// Every code point whose general category is one of the given ones. Scans all of Unicode once; each
// caller keeps the result.
VLCharacterSet setOfCategories(std::initializer_list<QChar::Category> categories)
{
    VLCharacterSet set;
    char32_t runStart = 0;
    bool inRun = false;
    // Runs one step past the last code point, where member is false without asking QChar, so that
    // a run reaching 0x10FFFF is still closed.
    for (char32_t c = 0; c <= LastCodePoint + 1; ++c) {
        const bool member = c <= LastCodePoint && std::find(categories.begin(), categories.end(),
                                                            QChar::category(c)) != categories.end();
        if (member && !inRun) {
            runStart = c;
            inRun = true;
        } else if (!member && inRun) {
            // c is the first code point outside the run: digits starting at 0x30 end when c is
            // 0x3A, giving 0x30-0x39. Runs arrive in ascending order, so supplementary ones are
            // appended without sorting.
            set.insertRange(runStart, c - 1);
            inRun = false;
        }
    }
    return set;
}

} // namespace

VLCharacterSet VLCharacterSet::whitespaceCharacterSet()
{
    // A local static is initialised once, even with several threads calling. The caller's copy
    // detaches when changed, so the kept set stays as built.
    static const VLCharacterSet set = [] {
        VLCharacterSet s = setOfCategories({QChar::Separator_Space});
        // Tab is a control character by category, so the scan for space separators misses it.
        s.insert(U'\t');
        return s;
    }();
    return set;
}

VLCharacterSet VLCharacterSet::newlineCharacterSet()
{
    static const VLCharacterSet set = [] {
        VLCharacterSet s;
        s.insertRange(0x000A, 0x000D);
        s.insert(0x0085);
        s.insertRange(0x2028, 0x2029);
        return s;
    }();
    return set;
}

VLCharacterSet VLCharacterSet::whitespaceAndNewlineCharacterSet()
{
    static const VLCharacterSet set = [] {
        VLCharacterSet s =
            setOfCategories({QChar::Separator_Space, QChar::Separator_Line, QChar::Separator_Paragraph});
        // These line breaks and the tab are control characters, outside the separator categories.
        s.insertRange(0x0009, 0x000D);
        s.insert(0x0085);
        return s;
    }();
    return set;
}

VLCharacterSet VLCharacterSet::punctuationCharacterSet()
{
    // Symbols such as "$", "+" and "<" have categories of their own and are not members.
    static const VLCharacterSet set =
        setOfCategories({QChar::Punctuation_Connector, QChar::Punctuation_Dash, QChar::Punctuation_Open,
                         QChar::Punctuation_Close, QChar::Punctuation_InitialQuote,
                         QChar::Punctuation_FinalQuote, QChar::Punctuation_Other});
    return set;
}

VLCharacterSet VLCharacterSet::alphanumericCharacterSet()
{
    // Marks are included so that a letter followed by a combining accent counts as alphanumeric
    // throughout.
    static const VLCharacterSet set = setOfCategories(
        {QChar::Letter_Uppercase, QChar::Letter_Lowercase, QChar::Letter_Titlecase, QChar::Letter_Modifier,
         QChar::Letter_Other, QChar::Mark_NonSpacing, QChar::Mark_SpacingCombining, QChar::Mark_Enclosing,
         QChar::Number_DecimalDigit, QChar::Number_Letter, QChar::Number_Other});
    return set;
}

VLCharacterSet VLCharacterSet::controlCharacterSet()
{
    // Tab and line breaks are members, being controls, and so are invisible format characters such
    // as the zero-width joiner U+200D.
    static const VLCharacterSet set = setOfCategories({QChar::Other_Control, QChar::Other_Format});
    return set;
}

VLCharacterSet VLCharacterSet::illegalCharacterSet()
{
    // Which code points count as unassigned depends on the Unicode tables of the Qt in use.
    // Surrogates and private-use characters have other categories and are not members.
    static const VLCharacterSet set = setOfCategories({QChar::Other_NotAssigned});
    return set;
}

VLCharacterSet VLCharacterSet::whitespaceAndPunctuationSet()
{
    static const VLCharacterSet set = [] {
        VLCharacterSet s = whitespaceCharacterSet();
        s.insertSet(punctuationCharacterSet());
        return s;
    }();
    return set;
}

VLCharacterSet VLCharacterSet::nullAndIllegalCharacterSet()
{
    static const VLCharacterSet set = [] {
        VLCharacterSet s = illegalCharacterSet();
        // U+0000 is an assigned control character, so it has to be added by hand.
        s.insert(0);
        return s;
    }();
    return set;
}

VLCharacterSet VLCharacterSet::xmlEncodedEntityCharacterSet()
{
    static const VLCharacterSet set = [] {
        // The lowest entry is 0x00A0, so "&", "<" and ">" are not members and this set does not
        // cover their escaping.
        static constexpr Range ranges[] = {
            {0x00A0, 0x00FF}, {0x0152, 0x0153}, {0x0160, 0x0161}, {0x0178, 0x0178}, {0x0191, 0x0191},
            {0x02C6, 0x02C6}, {0x02DC, 0x02DC}, {0x0391, 0x03A1}, {0x03A3, 0x03A9}, {0x03B1, 0x03C9},
            {0x03D1, 0x03D2}, {0x2002, 0x2003}, {0x2009, 0x2009}, {0x200C, 0x200F}, {0x2013, 0x2014},
            {0x2018, 0x201A}, {0x201C, 0x201E}, {0x2020, 0x2021}, {0x2022, 0x2022}, {0x2026, 0x2026},
            {0x2030, 0x2030}, {0x2032, 0x2033}, {0x2039, 0x203A}, {0x203E, 0x203E}, {0x2044, 0x2044},
            {0x20AC, 0x20AC}, {0x2111, 0x2111}, {0x211A, 0x211A}, {0x211C, 0x211C}, {0x2122, 0x2122},
            {0x2136, 0x2136}, {0x2190, 0x2194}, {0x21B5, 0x21B5}, {0x21D0, 0x21D4}, {0x2200, 0x2200},
            {0x2202, 0x2203}, {0x2205, 0x2205}, {0x2207, 0x2209}, {0x220B, 0x220B}, {0x220F, 0x220F},
            {0x2211, 0x2212}, {0x2217, 0x2217}, {0x221A, 0x221A}, {0x221D, 0x221E}, {0x2220, 0x2220},
            {0x2227, 0x222B}, {0x2234, 0x2234}, {0x223C, 0x223C}, {0x2245, 0x2245}, {0x2248, 0x2248},
            {0x2260, 0x2261}, {0x2264, 0x2265}, {0x2282, 0x2284}, {0x2286, 0x2287}, {0x2295, 0x2295},
            {0x2297, 0x2297}, {0x22A5, 0x22A5}, {0x22C5, 0x22C5}, {0x2308, 0x230B}, {0x2329, 0x2329},
            {0x25CA, 0x25CA}, {0x2660, 0x2660}, {0x2663, 0x2663}, {0x2665, 0x2666},
        };
        VLCharacterSet s;
        for (const Range &r : ranges)
            s.insertRange(r.first, r.last);
        return s;
    }();
    return set;
}

VLCharacterSet VLCharacterSet::validAmazonS3BucketNameSet()
{
    static const VLCharacterSet set = [] {
        VLCharacterSet s = alphanumericCharacterSet();
        s.insertCharactersInString(u".-");
        return s;
    }();
    return set;
}

VLCharacterSet VLCharacterSet::urlDelimiterCharacterSet()
{
    // The changes below detach this copy from the kept set on each call, so a caller testing many
    // characters should hold on to the result.
    VLCharacterSet set = whitespaceAndNewlineCharacterSet();
    set.insertCharactersInString(u"(){}[]");
    return set;
}

VLCharacterSet VLCharacterSet::emailDelimiterCharacterSet()
{
    VLCharacterSet set = whitespaceAndNewlineCharacterSet();
    set.insertSet(punctuationCharacterSet());
    // Must follow insertSet, since all four characters are punctuation and would be put back. "+"
    // needs no removal, being a symbol.
    set.removeCharactersInString(u"@_.-");
    return set;
}
