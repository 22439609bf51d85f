#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>

// One HTML element as the description editor and its sheets insert it: a name, whether it is written
// self-closing, an inner value written as it stands, and attributes written in a set order. A value:
// copies share nothing. Menu items and buttons carry a tag code that names a registered prototype.
class VLHTMLTag
{
public:
    VLHTMLTag() = default;

    // The registered prototype for the code (100-105 text styles, 200-205 headings, 300-305 other
    // elements, 400-402 lists); null for any other code. It is shared and read-only: copy it to change it.
    static const VLHTMLTag *tagWithCode(int code);
    static VLHTMLTag tagWithName(const QString &name, bool isEmpty);
    // False for the codes that make no sense in Markdown (div, p, br, span, ol, ul), true for every other.
    static bool tagCodeAppropriateForMarkdown(int code);

    const QString &name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }
    bool isEmpty() const { return m_isEmpty; }
    void setIsEmpty(bool isEmpty) { m_isEmpty = isEmpty; }
    // Written between the start and end tags unchanged: it may hold markup of its own.
    const QString &value() const { return m_value; }
    void setValue(const QString &value) { m_value = value; }
    // Attribute name to a string, a number, a URL or null.
    const QVariantMap &attributes() const { return m_attributes; }
    void setAttributes(const QVariantMap &attributes) { m_attributes = attributes; }
    // The attributes to write, in order; one missing from either list is not written.
    const QStringList &attributeOrder() const { return m_attributeOrder; }
    void setAttributeOrder(const QStringList &attributeOrder) { m_attributeOrder = attributeOrder; }

    // The element as HTML: attributes that are null or a number of integer value 0 are left out, strings
    // are written with entities, numbers and URLs as they are.
    QString HTMLString() const;
    QString description() const { return HTMLString(); }
    // Whether Markdown has a form for the element's name.
    bool hasMarkdownEquivalent() const;
    // The element as Markdown in the user's preferred style, converted from its HTML.
    QString markdownString() const;

private:
    QString attributesString() const;

    QString m_name;
    bool m_isEmpty = false;
    QString m_value;
    QVariantMap m_attributes;
    QStringList m_attributeOrder;
};
