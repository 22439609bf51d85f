#pragma once

#include <QString>

// The description's text moved between the editor's formats (0 HTML, 1 plain text with paragraphs,
// 2 Markdown) by way of HTML.
namespace VLDescriptionFormats {

QString convertedText(const QString &text, quint64 fromFormat, quint64 toFormat);

} // namespace VLDescriptionFormats
