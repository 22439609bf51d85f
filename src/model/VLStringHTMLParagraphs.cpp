/*
 * Converts between HTML paragraphs and plain line breaks by scanning the text. Removing paragraphs
 * walks from tag to tag and writes line feeds in place of some tags and around others. Adding them
 * walks from line to line in ParagraphAdder, which holds the open paragraph back in m_pending
 * until a blank line, a block tag or the end of the text decides whether it gets wrapped in "<p>".
 * Both directions trim the text first and share one rule for what starts a tag.
 */
#include "VLStringHTMLParagraphs.h"

#include "VLStringText.h"

namespace VLString {

namespace {

const QString LineBreakTag = QStringLiteral("<br />");

// The same characters that stringByRemovingNewlines drops.
bool isNewline(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x000A && u <= 0x000D) || u == 0x0085 || u == 0x2028 || u == 0x2029;
}

// White space of these rules: the space separators and the tab, never a line break.
bool isWhite(QChar c)
{
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

qsizetype skipWhite(QStringView text, qsizetype index)
{
    while (index < text.size() && isWhite(text.at(index)))
        ++index;
    return index;
}

// The index must be that of a "<". In "3 < 5" a space follows, so that "<" is plain text.
bool startsTag(const QString &text, qsizetype lessThan)
{
    // Nothing can follow this "<", so callers looking for its ">" find none and report no tag.
    if (lessThan + 1 == text.size())
        return true;
    const QChar next = text.at(lessThan + 1);
    if (next == u'/' || next == u'!')
        return true;
    // A letter outside the basic plane takes two UTF-16 units, and neither half counts as a letter
    // alone.
    if (next.isHighSurrogate() && lessThan + 2 < text.size() && text.at(lessThan + 2).isLowSurrogate())
        return QChar::isLetter(QChar::surrogateToUcs4(next, text.at(lessThan + 2)));
    return next.isLetter();
}

// Needs a whole tag, from its "<" through its ">". Letter case is kept: "<BR />" gives "BR", and
// callers that want to ignore case lower it themselves.
QString tagName(QStringView tag)
{
    return tagWithoutAttributes(tag.sliced(1, tag.size() - 2).toString());
}

// The name of the last tag of a text that ends with ">": what lies between its last "<" and that ">", cut
// at the first space, in lower case. Null when no "<" precedes.
QString lastTagName(QStringView text)
{
    const qsizetype lessThan = text.lastIndexOf(u'<');
    if (lessThan < 0)
        return {};
    // Leaves out the "<" and the final ">". For "a<br />" the "<" is at 1 and the size is 7, so 7
    // - 1 - 2 = 4 characters remain, "br /", which the space then cuts to "br".
    QStringView inner = text.sliced(lessThan + 1, text.size() - lessThan - 2);
    const qsizetype space = inner.indexOf(u' ');
    if (space >= 0)
        inner = inner.first(space);
    return inner.toString().toLower();
}

// The test for ">" has to come first, because lastTagName takes the last character for a ">"
// without looking.
bool endsWithImplicitParagraphTag(QStringView text)
{
    return text.endsWith(u'>') && implicitParagraphTags().contains(lastTagName(text));
}

// The paragraph adding of one text. Its searches run ahead of the scan and keep what they found, so that
// looking ahead at the next line never scans the same text twice.
class ParagraphAdder
{
public:
    // The text is held by reference and must outlive the adder.
    explicit ParagraphAdder(const QString &text) : m_text(text) {}

    QString run();

private:
    // One remembered search: at is the first hit at or after from, or -1 for no hit. A from of -1
    // means that nothing was searched yet.
    struct Found
    {
        qsizetype from = -1;
        qsizetype at = -1;
    };

    // Each cache must be used with one search string, since the string itself is not remembered.
    qsizetype indexOf(Found &cache, QStringView what, qsizetype from);
    QString firstTagNameFrom(qsizetype index);
    qsizetype newlineFrom(qsizetype index) const;
    bool handleSkippedBlock(qsizetype lineStart, qsizetype firstCharacter);
    void closeParagraph(const QString &line);

    const QString &m_text;
    QString m_result;  // before the paragraph start: final
    QString m_pending; // from the paragraph start to the scan position
    QString m_carry;   // a line break inserted in front of the line at the scan position
    qsizetype m_position = 0;
    Found m_nextGreaterThan;
    Found m_nextScriptEnd;
    Found m_nextCommentEnd;
    Found m_nextTag;
    qsizetype m_nextTagLength = 0;
};

qsizetype ParagraphAdder::indexOf(Found &cache, QStringView what, qsizetype from)
{
    // A remembered hit answers for every start between from and at. Searched from 10 and found at
    // 50, it serves a start of 30, while 60 searches again. A remembered miss serves every later
    // start.
    if (cache.from < 0 || from < cache.from || (cache.at >= 0 && cache.at < from))
        cache = {from, QStringView(m_text).indexOf(what, from)};
    return cache.at;
}

// Name of the first complete tag at or after the index, empty when there is none. That tag may lie
// well behind the index, so both callers first check that their line begins with "<".
QString ParagraphAdder::firstTagNameFrom(qsizetype index)
{
    if (m_nextTag.from < 0 || index < m_nextTag.from || (m_nextTag.at >= 0 && m_nextTag.at < index)) {
        // Recorded as a miss before searching, so that a missing "<" or ">" is remembered too and
        // later calls do not scan the rest again.
        m_nextTag = {index, -1};
        qsizetype lessThan = m_text.indexOf(u'<', index);
        while (lessThan >= 0 && !startsTag(m_text, lessThan))
            lessThan = m_text.indexOf(u'<', lessThan + 1);
        const qsizetype greaterThan = lessThan < 0 ? -1 : indexOf(m_nextGreaterThan, u">", lessThan);
        if (greaterThan >= 0) {
            m_nextTag.at = lessThan;
            m_nextTagLength = greaterThan - lessThan + 1;
        }
    }
    if (m_nextTag.at < 0)
        return {};
    return tagName(QStringView(m_text).sliced(m_nextTag.at, m_nextTagLength));
}

qsizetype ParagraphAdder::newlineFrom(qsizetype index) const
{
    for (; index < m_text.size(); ++index) {
        if (isNewline(m_text.at(index)))
            return index;
    }
    return -1;
}

// A line opening a script or a comment: the scan goes behind the block's end, the paragraph start stays.
bool ParagraphAdder::handleSkippedBlock(qsizetype lineStart, qsizetype firstCharacter)
{
    // A carried "<br />" makes this line the continuation of the one before, so it is handled as
    // ordinary text.
    if (!m_carry.isEmpty() || m_text.at(firstCharacter) != u'<')
        return false;
    const QString name = firstTagNameFrom(lineStart).toLower();
    qsizetype end = -1;
    qsizetype endLength = 0;
    if (name == u"script") {
        end = indexOf(m_nextScriptEnd, u"</script>", lineStart);
        endLength = 9;
    } else if (name == u"!--") {
        end = indexOf(m_nextCommentEnd, u"-->", lineStart);
        endLength = 3;
    }
    // No script or comment, or one without an end: the line goes through the ordinary rules.
    if (end < 0)
        return false;
    // The block is copied with its inner line breaks untouched. The scan resumes right behind it,
    // possibly in the middle of a line: after "<!-- a -->" followed by a line break, the next line
    // read is just that break, which counts as blank and writes the comment out without a "<p>".
    m_pending.append(QStringView(m_text).sliced(lineStart, end + endLength - lineStart));
    m_position = end + endLength;
    return true;
}

// Expects a line that ends with its line break and puts that break behind the "</p>". Pending
// "a\n" and line "<br />b\n" give "<p>a\n<br />b</p>\n".
void ParagraphAdder::closeParagraph(const QString &line)
{
    m_result.append(u"<p>");
    m_result.append(m_pending);
    m_result.append(QStringView(line).chopped(1));
    m_result.append(u"</p>");
    m_result.append(line.back());
    m_pending.clear();
}

// Each turn takes one line with its break and looks ahead at the next line to choose between
// closing the paragraph and joining the two with "<br />". The text "a\nb\n\nc" becomes "<p>a\n<br
// />b</p>\n\n<p>c</p>": a is pending, b closes the paragraph, the blank line is copied, and c is
// wrapped after the loop.
QString ParagraphAdder::run()
{
    m_result.reserve(m_text.size() + m_text.size() / 4);
    for (;;) {
        const qsizetype lineStart = m_position;
        const qsizetype newline = newlineFrom(lineStart);
        if (newline < 0)
            break;
        const qsizetype lineEnd = newline + 1;
        // The carried break becomes part of the line, so the tests below see the two as one.
        QString line = m_carry;
        line.append(QStringView(m_text).sliced(lineStart, lineEnd - lineStart));
        const qsizetype firstCharacter = skipWhite(line, 0);
        const QStringView rewritten = QStringView(line).sliced(firstCharacter);

        // Nothing but white space stands before the line break. Whatever is still pending goes out
        // as it is, without "<p>".
        if (firstCharacter == line.size() - 1) { // blank
            m_result.append(m_pending);
            m_result.append(line);
            m_pending.clear();
            m_position = lineEnd;
            continue;
        }
        // Has to run before the carry is cleared and the position moves on, since it reads both.
        // On success it has set the new position itself.
        if (handleSkippedBlock(lineStart, skipWhite(m_text, lineStart)))
            continue;
        m_carry.clear();
        m_position = lineEnd;

        // Starts in front of the line break and steps back over white space, so "</ul>" followed
        // by spaces still counts as ending the line.
        qsizetype lastVisible = line.size() - 2;
        while (lastVisible >= 0 && isWhite(line.at(lastVisible)))
            --lastVisible;
        if (line.back() == u'\n' && lastVisible >= 0 &&
            endsWithImplicitParagraphTag(QStringView(line).first(lastVisible + 1))) {
            // A line ending in a block tag ends the run of text, and neither it nor the pending
            // lines get a "<p>".
            m_result.append(m_pending);
            m_result.append(line);
            m_pending.clear();
            continue;
        }

        const qsizetype nextStart = lineEnd;
        const qsizetype nextFirstCharacter = skipWhite(m_text, nextStart);
        // The order of these tests matters. The bound is checked before the character is read
        // here, and the later test for "<" reads it without a check, because by then a line break
        // is known to lie ahead and skipWhite stops there at the latest.
        if (nextStart == m_text.size() ||
            (nextFirstCharacter < m_text.size() && isNewline(m_text.at(nextFirstCharacter)))) {
            closeParagraph(line);
        } else if (newlineFrom(nextStart) < 0) {
            // The next line is the last one and has no break of its own, so the loop will not
            // process it. The code after the loop puts the carry in front of it.
            m_pending.append(rewritten);
            m_carry = LineBreakTag;
        } else if (m_text.at(nextFirstCharacter) == u'<') {
            if (implicitParagraphTags().contains(firstTagNameFrom(nextStart))) {
                // The next line begins with a tag that breaks the line by itself, so no "<br />"
                // is added.
                m_pending.append(line);
            } else {
                // The break is written at once instead of being carried. With m_carry empty, the
                // next line can still be recognised as a script or a comment.
                m_pending.append(rewritten);
                m_pending.append(LineBreakTag);
                m_pending.append(u'\n');
            }
        } else {
            m_pending.append(rewritten);
            m_carry = LineBreakTag;
        }
    }

    // The last line joins whatever is still pending: "a\nb" arrives here as "a\n<br />b" and
    // becomes one paragraph.
    QString last = m_pending + m_carry;
    last.append(QStringView(m_text).sliced(m_position));
    if (endsWithImplicitParagraphTag(last)) {
        m_result.append(last);
    } else {
        m_result.append(u"<p>");
        m_result.append(last);
        m_result.append(u"</p>");
    }
    return m_result;
}

} // namespace

// To walk through a text, callers continue at location + length and stop at the null result, which
// an index at the end of the text gives as well. In "a <b>" the range is location 2, length 3.
QString nextTagFromIndex(const QString &receiver, qsizetype index, TagRange *tagRange)
{
    if (index < 0 || index >= receiver.size())
        return {};
    qsizetype lessThan = receiver.indexOf(u'<', index);
    while (lessThan >= 0 && !startsTag(receiver, lessThan))
        lessThan = receiver.indexOf(u'<', lessThan + 1);
    if (lessThan < 0)
        return {};
    const qsizetype greaterThan = receiver.indexOf(u'>', lessThan);
    if (greaterThan < 0)
        return {};
    if (tagRange)
        *tagRange = {lessThan, greaterThan - lessThan + 1};
    return receiver.sliced(lessThan, greaterThan - lessThan + 1);
}

QString tagWithoutAttributes(const QString &receiver)
{
    for (qsizetype index = 0; index < receiver.size(); ++index) {
        if (isWhite(receiver.at(index)))
            return receiver.first(index);
    }
    return receiver;
}

const QStringList &implicitParagraphTags()
{
    static const QStringList tags{
        QStringLiteral("/h1"), QStringLiteral("/h2"),        QStringLiteral("/h3"),  QStringLiteral("/h4"),
        QStringLiteral("/h5"), QStringLiteral("/h6"),        QStringLiteral("/div"), QStringLiteral("/p"),
        QStringLiteral("br"),  QStringLiteral("br/"),        QStringLiteral("br /"), QStringLiteral("ul"),
        QStringLiteral("ol"),  QStringLiteral("/ul"),        QStringLiteral("/ol"),  QStringLiteral("li"),
        QStringLiteral("/li"), QStringLiteral("blockquote"), QStringLiteral("pre")};
    return tags;
}

// One pass over the tags: the text between them is copied, and each tag is replaced, set on its
// own line or kept, depending on its name.
QString stringByRemovingHTMLParagraphsAndLineBreaksPreservingNewlines(const QString &receiver,
                                                                      bool preserveNewlines)
{
    static const QStringList openingBlocks{
        QStringLiteral("h1"),  QStringLiteral("h2"),         QStringLiteral("h3"),
        QStringLiteral("h4"),  QStringLiteral("h5"),         QStringLiteral("h6"),
        QStringLiteral("div"), QStringLiteral("blockquote"), QStringLiteral("pre")};
    static const QStringList closingBlocks{
        QStringLiteral("/h1"),  QStringLiteral("/h2"),         QStringLiteral("/h3"),
        QStringLiteral("/h4"),  QStringLiteral("/h5"),         QStringLiteral("/h6"),
        QStringLiteral("/div"), QStringLiteral("/blockquote"), QStringLiteral("/pre")};

    QString text = receiver;
    trimWhitespace(text);
    if (!preserveNewlines)
        text = stringByRemovingNewlines(text);

    QString result;
    result.reserve(text.size());
    // Set after a line break was written, so that a following block opens without an extra blank line.
    bool lineBroken = false;
    qsizetype position = 0;
    TagRange range;
    for (;;) {
        const QString tag = nextTagFromIndex(text, position, &range);
        if (tag.isNull())
            break;
        result.append(QStringView(text).sliced(position, range.location - position));
        position = range.location + range.length;
        const QString inner = tag.sliced(1, tag.size() - 2);
        const QString lowerInner = inner.toLower();
        const QString name = tagWithoutAttributes(lowerInner);
        if (name == u"p") {
            // Nothing is written before the first paragraph. Between two paragraphs this break
            // adds to the one from "</p>", so "<p>a</p><p>b</p>" gives "a\n\nb".
            if (!result.isEmpty())
                result.append(u'\n');
        } else if (name == u"/p" || name == u"br /" || name == u"br/" || name == u"br") {
            result.append(u'\n');
            lineBroken = true;
        } else if (name == u"ol" || name == u"ul") {
            // List tags stay in the text, because the conversions to plain text and Markdown look
            // for them in a later scan. They are written in lower case without attributes: "<OL
            // start="3">" becomes "<ol>".
            result.append(QStringLiteral("\n<%1>\n").arg(name));
            lineBroken = true;
        } else if (name == u"/li" || name == u"/ol" || name == u"/ul") {
            result.append(QStringLiteral("<%1>\n").arg(name));
            lineBroken = true;
        } else if (openingBlocks.contains(lowerInner)) {
            // Either way one blank line stands before the block: "a<br /><h1>" and "a<h1>" both
            // give "a\n\n<h1>".
            result.append(lineBroken ? u"\n<" : u"\n\n<");
            result.append(inner);
            result.append(u'>');
            lineBroken = false;
        } else if (closingBlocks.contains(lowerInner)) {
            result.append(tag);
            lineBroken = false;
        } else {
            result.append(tag);
        }
    }
    result.append(QStringView(text).sliced(position));
    // Breaks written for tags at either end of the text are taken off again.
    trimWhitespace(result);
    return result;
}

QString stringByRemovingHTMLParagraphsAndLineBreaks(const QString &receiver)
{
    return stringByRemovingHTMLParagraphsAndLineBreaksPreservingNewlines(receiver, false);
}

QString stringByAddingHTMLParagraphsAndLineBreaks(const QString &receiver)
{
    QString text = receiver;
    trimWhitespace(text);
    // Without a line break there is nothing to split, so the trimmed text comes back without a
    // "<p>".
    if (!std::any_of(text.cbegin(), text.cend(), isNewline))
        return text;
    return ParagraphAdder(text).run();
}

} // namespace VLString
