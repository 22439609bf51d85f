/*
 * Works out what a double click on a "<" selects. The clicked tag is measured first, and a closing
 * or empty one is the answer itself. For an opening tag a loop then walks the later "<" characters
 * and compares names, with four remembered searches that supply the next "<", ">", letter and name
 * end. The loop's start position must not move back, because the searches don't look behind what
 * they have scanned.
 */
#include "VLHTMLElementSelection.h"

namespace VLHTMLElementSelection {

namespace {

bool isCandidateNameEnd(QChar c)
{
    return c == u' ' || c == u'/' || c == u'>';
}

// The next position at or after a start that satisfies a test, remembered between calls: starts only
// grow during a walk, so every character is looked at once.
template <typename Test> class ForwardSearch
{
public:
    // Keeps a reference, so the text must outlive the search.
    ForwardSearch(const QString &text, Test test) : m_text(text), m_test(test) {}

    // The text's length when there is none.
    qsizetype from(qsizetype start)
    {
        // The last hit still lies at or after the start, so it is still the nearest. The text's
        // length, kept when nothing was found, answers later calls the same way.
        if (m_found >= start)
            return m_found;
        qsizetype index = qMax(start, m_scanned);
        while (index < m_text.size() && !m_test(m_text.at(index)))
            ++index;
        m_scanned = index;
        m_found = index;
        return index;
    }

private:
    const QString &m_text;
    Test m_test;
    qsizetype m_found = -1;
    qsizetype m_scanned = 0;
};

template <typename Test> ForwardSearch<Test> forwardSearch(const QString &text, Test test)
{
    return ForwardSearch<Test>(text, test);
}

} // namespace

std::optional<Range> rangeForDoubleClickAt(const QString &text, qsizetype position)
{
    const qsizetype length = text.size();
    if (position < 0 || position >= length || text.at(position) != u'<')
        return std::nullopt;
    const qsizetype tagEnd = text.indexOf(u'>', position);
    if (tagEnd < 0)
        return Range{position, length - position};
    const Range tag{position, tagEnd - position + 1};
    const bool closingTag = tag.length > 1 && text.at(position + 1) == u'/';
    const bool emptyElement = tagEnd - 1 > position && text.at(tagEnd - 1) == u'/';
    if (closingTag || emptyElement)
        return tag;

    qsizetype nameEnd = position + 1;
    while (nameEnd < tagEnd && text.at(nameEnd) != u' ' && text.at(nameEnd) != u'\t')
        ++nameEnd;
    const QStringView name = QStringView(text).mid(position + 1, nameEnd - position - 1);

    auto nextOpen = forwardSearch(text, [](QChar c) { return c == u'<'; });
    auto nextClose = forwardSearch(text, [](QChar c) { return c == u'>'; });
    auto nextLetter = forwardSearch(text, [](QChar c) { return c.isLetter(); });
    auto nextNameEnd = forwardSearch(text, isCandidateNameEnd);
    qsizetype from = tagEnd + 1;
    while (from < length) {
        const qsizetype open = nextOpen.from(from);
        if (open >= length)
            return std::nullopt;
        const qsizetype close = nextClose.from(open + 1);
        if (close >= length)
            return std::nullopt;
        // The candidate runs from after its "<" (and one "/") through its ">", which ends any name.
        qsizetype candidate = open + 1;
        if (candidate < close && text.at(candidate) == u'/')
            ++candidate;
        const qsizetype letter = nextLetter.from(candidate);
        const qsizetype end = nextNameEnd.from(candidate);
        // No letter comes before the name end, so this "<" is prose. The walk resumes right behind
        // it and not behind the ">", which may belong to a real tag: in "<b>a < c</b>" the "<" at
        // 5 is passed over, the one at 8 matches, and the range is 0 with length 12.
        if (letter >= end) {
            from = open + 1;
            continue;
        }
        if (QStringView(text).mid(letter, end - letter) == name)
            return Range{position, close - position + 1};
        // Another tag's name: go on behind its ">", so a "<" among its attributes is not tried.
        from = close + 1;
    }
    return std::nullopt;
}

} // namespace VLHTMLElementSelection
