/*
 * Finds web links and e-mail addresses by scanning a document's plain text and marks them through
 * character formats, leaving the characters alone. Since toPlainText gives one character per
 * document position, an index in the string serves as cursor position. Checking only adds marks,
 * so stale ones need removeTemporaryLinksInRange before the check. The property
 * TemporaryLinkProperty has three states: true for a detected link, false for a range barred from
 * detection, absent for the rest.
 */
#include "VLTemporaryLinks.h"

#include "VLTweetText.h"

#include <QCoreApplication>
#include <QList>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>

#include <functional>

namespace {

// The format of the character at the position.
QTextCharFormat formatOfCharacterAt(QTextDocument &document, int position)
{
    // charFormat describes the character before the cursor, so the cursor goes one past the wanted
    // position: for position 0 it stands at 1.
    QTextCursor cursor(&document);
    cursor.setPosition(position + 1);
    return cursor.charFormat();
}

// The character is marked as no detected link: the property is there, and false.
bool isMarkedAsNoLink(QTextDocument &document, int position)
{
    const QTextCharFormat format = formatOfCharacterAt(document, position);
    return format.hasProperty(VLTemporaryLinks::TemporaryLinkProperty) &&
           !format.boolProperty(VLTemporaryLinks::TemporaryLinkProperty);
}

void markLink(QTextDocument &document, int start, int end, const QString &href, const QString &toolTip)
{
    QTextCursor cursor(&document);
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    QTextCharFormat format;
    format.setAnchor(true);
    format.setAnchorHref(href);
    format.setToolTip(toolTip);
    format.setProperty(VLTemporaryLinks::TemporaryLinkProperty, true);
    // Merging adds the link properties and keeps the rest, such as bold or the font.
    cursor.mergeCharFormat(format);
}

// Marks every stretch that starts with the prefix and runs to the next URL delimiter.
void markPrefixedLinks(QTextDocument &document, const QString &text, const QString &prefix,
                       const std::function<QString(const QString &)> &hrefOfCandidate)
{
    qsizetype position = 0;
    while ((position = text.indexOf(prefix, position)) >= 0) {
        qsizetype end = position;
        while (end < text.size() && !VLTweetText::isURLDelimiter(text.at(end)))
            ++end;
        const QString candidate = text.mid(position, end - position);
        if (candidate.size() > prefix.size() && !isMarkedAsNoLink(document, int(position))) {
            const QString href = hrefOfCandidate(candidate);
            if (QUrl(href, QUrl::StrictMode).isValid())
                markLink(document, int(position), int(end), href, href);
        }
        position = std::max(end, position + 1);
    }
}

void markEmailAddresses(QTextDocument &document, const QString &text)
{
    qsizetype position = 0;
    while ((position = text.indexOf(QLatin1Char('@'), position)) >= 0) {
        if (position == 0) {
            position = 1;
            continue;
        }
        if (position == text.size() - 1)
            return;
        qsizetype start = position;
        while (start > 0 && !VLTweetText::isEmailDelimiter(text.at(start - 1)))
            --start;
        // Nothing stands before the @, as in " @name", so only the sign is skipped.
        if (start == position) {
            ++position;
            continue;
        }
        qsizetype end = position + 1;
        while (end < text.size() && !VLTweetText::isEmailDelimiter(text.at(end)))
            ++end;
        if (end == position + 1 || isMarkedAsNoLink(document, int(start))) {
            position = end;
            continue;
        }
        const QString address = text.mid(start, end - start);
        const QString href = QStringLiteral("mailto:%1").arg(address);
        if (QUrl(href, QUrl::StrictMode).isValid())
            markLink(document, int(start), int(end), href,
                     QCoreApplication::translate("VLTemporaryLinks", "Email %1").arg(address));
        position = end;
    }
}

} // namespace

namespace VLTemporaryLinks {

const int TemporaryLinkProperty = QTextFormat::UserProperty + 0x564c;
const char *const TemporaryLinkAttributeName = "VLTemporaryLinkAttributeName";

void checkForLinks(QTextDocument &document)
{
    const QString text = document.toPlainText();
    const auto itself = [](const QString &candidate) { return candidate; };
    for (const char *prefix : {"http://", "mailto://", "ftp://", "https://"})
        markPrefixedLinks(document, text, QString::fromLatin1(prefix), itself);
    markPrefixedLinks(document, text, QStringLiteral("www."),
                      [](const QString &candidate) { return QStringLiteral("http://%1").arg(candidate); });
    markEmailAddresses(document, text);
}

void removeTemporaryLinksInRange(QTextDocument &document, int start, int length)
{
    // Gathered first: changing a format merges and splits the fragments being walked.
    struct Stretch
    {
        int from;
        int to;
        QTextCharFormat format;
    };
    QList<Stretch> stretches;
    const int end = start + length;
    for (QTextBlock block = document.findBlock(start); block.isValid() && block.position() < end;
         block = block.next()) {
        for (auto fragmentIt = block.begin(); !fragmentIt.atEnd(); ++fragmentIt) {
            const QTextFragment fragment = fragmentIt.fragment();
            QTextCharFormat format = fragment.charFormat();
            // Clips the fragment to the range: with start 5 and length 10, a fragment over 0 to 8
            // gives 5 to 8. An empty result means that the fragment lies outside.
            const int from = std::max(start, fragment.position());
            const int to = std::min(end, fragment.position() + fragment.length());
            if (!format.isAnchor() || !format.boolProperty(TemporaryLinkProperty) || from >= to)
                continue;
            // The property is cleared, not set to false, because false would bar the range from
            // the next check.
            format.setAnchor(false);
            format.clearProperty(QTextFormat::AnchorHref);
            format.clearProperty(QTextFormat::TextToolTip);
            format.clearProperty(TemporaryLinkProperty);
            stretches.append({from, to, format});
        }
    }
    // setCharFormat replaces the whole format; merging one that lacks the properties would leave
    // them in place. The gathered positions still hold, since only formats change.
    for (const Stretch &stretch : std::as_const(stretches)) {
        QTextCursor cursor(&document);
        cursor.setPosition(stretch.from);
        cursor.setPosition(stretch.to, QTextCursor::KeepAnchor);
        cursor.setCharFormat(stretch.format);
    }
}

} // namespace VLTemporaryLinks
