#pragma once

#include "VLHTMLTag.h"

#include <QString>
#include <QUrl>
#include <QVariantMap>

// What the link sheets edit: the link's text, address and optional attributes, read from a selected link
// and written as an "a" element or a Markdown link.
struct VLHTMLLinkFields
{
    QString text;
    // Empty: no address entered.
    QUrl url;
    QString title;
    QString target;
    QString rel;

    // Empty text, no address and title, the user's default target and rel.
    void reset();
    // Fills the fields from a selected "a" element (its inner markup stays link text); any other text
    // becomes the link text and leaves the rest.
    void parseText(const QString &selectedText);
    // The same for a Markdown link, read through its HTML.
    void parseMarkdownText(const QString &selectedText);

    bool openLinkInNewWindow() const { return target == QLatin1String("_blank"); }

    // The "a" element: href, then title and target when set, then rel when both it and a target are set.
    VLHTMLTag linkTag() const;
    // "[text](url)", or with the title; text, address and title written so that they cannot end it early.
    QString markdownText() const;

    // The recent-links entry: "urlString" always, "text", "title" and "target" when set.
    QVariantMap recentItem() const;
    // Takes the entry's values; keys it lacks leave their fields alone.
    void useRecentItem(const QVariantMap &item);
};
