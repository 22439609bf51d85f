#pragma once

#include <QIcon>
#include <QString>

class QWidget;

// A Template image as an icon for a button: its shape in the widget's button-text colour, greyed in the
// disabled one. Rebuild it when the widget's palette changes.
namespace VLTemplateIcon {

// The side of a toolbar image.
constexpr int ToolbarImageSize = 24;

QIcon icon(const QString &name, const QWidget &widget, int size = ToolbarImageSize);

} // namespace VLTemplateIcon
