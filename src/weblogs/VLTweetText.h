#pragma once

#include <QList>
#include <QString>

// The text helpers of tweets: the links of a text and the length the service counts, for which every link
// counts as a short link of fixed length (VLTwitterConnection::shortURLLengthForURL).
namespace VLTweetText {

// Every "http://" or "https://" link (the scheme compared without regard to case) up to the next white
// space or line break, in the order of their positions; trailing punctuation belongs to the link.
QStringList linksInText(const QString &text);
// The text's length in UTF-16 units, each link counted with its short-link length instead of its own.
qsizetype lengthOfStringWithTwitterShortURLs(const QString &text);

// The text with every link that linksInText finds and that equals the long link, letter case aside, replaced
// by the short link; a longer link that only begins like it stays.
QString replacingLink(const QString &text, const QString &longLink, const QString &shortLink);

// The characters that end a link: white space, line breaks and "(){}[]".
bool isURLDelimiter(QChar character);
// The characters around an e-mail address: white space, line breaks and punctuation, but not "@_.-".
bool isEmailDelimiter(QChar character);

} // namespace VLTweetText
