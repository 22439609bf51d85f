#pragma once

#include "VLHTMLTag.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <optional>
#include <utility>

// What the image sheets edit: the image's address, texts, size and the style parts the sheet offers, read
// from a selected img element and written back as one. What the sheet has no field for (other
// attributes, other style declarations, values a field cannot hold) is kept as written and written back.
struct VLHTMLImageFields
{
    QUrl src;
    QString alt;
    QString title;
    int width = 0;
    int height = 0;
    int border = 0;
    int margin = 0;
    int padding = 0;
    QString floatStyle;
    QString borderStyle;
    // Invalid: none set.
    QColor borderColor;
    // Width and height keep their ratio when one of them is set.
    bool constrainProportions = false;
    QList<std::pair<QString, QString>> otherAttributes;
    QStringList otherDeclarations;

    // Everything empty or 0; constrainProportions stays.
    void reset();
    // Also fills an empty alternative text from the address's file name ("photo" for photo.jpg).
    void setSrc(const QUrl &url);
    // With constrainProportions and a current value above 0, the other dimension follows: the floor of
    // other × new ÷ current.
    void setWidth(int newWidth);
    void setHeight(int newHeight);

    // The "align" attribute as an index of the alignment pop-up (VLHTMLImageAlignmentTransformer); 0 for
    // none or a keyword the pop-up does not list.
    int alignmentIndex() const;
    // Writes the pop-up's keyword into "align"; 0 removes a listed keyword and keeps one the pop-up lacks.
    void setAlignmentIndex(int index);

    // Fills the fields from the first element of the text when it is an img; anything else leaves them.
    void parseText(const QString &selectedText);
    // The same for a Markdown image, read through its HTML.
    void parseMarkdownText(const QString &selectedText);
    // The style attribute's value: the sheet's parts in a fixed order, then the declarations kept.
    QString styleText() const;
    VLHTMLTag imageTag() const;
    // "![alt](src)", or with the title; written so that the texts cannot end it early.
    QString markdownText() const;

    // What keeps the image from being inserted: the alert's message and informative text.
    std::optional<std::pair<QString, QString>> insertionProblem() const;

    // A colour written "#rrggbb" or "rrggbb"; none for anything else.
    static std::optional<QColor> borderColorFromHexString(const QString &text);

    QVariantMap recentItem() const;
    // Takes the entry's values (width and height as they were, not through the proportions); keys it lacks
    // leave their fields alone.
    void useRecentItem(const QVariantMap &item);

private:
    void parseStyle(const QString &style);
    // Puts a declaration into its field; false when no field holds it exactly.
    bool takeStyleDeclaration(const QString &property, const QString &value);
};
