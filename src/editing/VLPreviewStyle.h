#pragma once

#include <QList>
#include <QString>

#include <memory>

// A look in which items are previewed. The styles are process-wide objects made once; a feed that chose
// none previews in the default style. So far the program has one built-in style, "Default".
class VLPreviewStyle
{
public:
    explicit VLPreviewStyle(const QString &name) : m_name(name) {}

    // Every style, made on first use and kept for the life of the process.
    static const QList<std::shared_ptr<VLPreviewStyle>> &allPreviewStyles();
    // The style named "Default".
    static std::shared_ptr<VLPreviewStyle> defaultStyle();

    const QString &name() const { return m_name; }

private:
    QString m_name;
};
