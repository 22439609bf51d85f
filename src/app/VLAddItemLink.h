#pragma once

#include <QString>
#include <QUrl>

// An "x-velmor" link (a bookmarklet's or a script's request to add an item to a feed), read from its raw
// text: only the query counts, its items compared by exact name, the last of a name winning.
struct VLAddItemLink
{
    QString feedIdentifier;
    QString title;
    // Empty unless the "url" item is an http or https address.
    QUrl link;
    QString text;

    static constexpr qsizetype MaximumTitleLength = 1000;
    static constexpr qsizetype MaximumTextLength = 100000;

    // The scheme as written: the text before the first colon, letters as they stand.
    static QString schemeOfLink(const QString &rawLink);
    // False (with the reason logged) for a title or text too long to be an item's.
    static bool parse(const QString &rawLink, VLAddItemLink *result);
};
