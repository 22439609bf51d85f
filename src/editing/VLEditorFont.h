#pragma once

#include <QFont>
#include <QString>

#include <optional>

// The font the description editor writes in, kept in the user defaults as a family name and a point size.
namespace VLEditorFont {

inline const QString FontNameKey = QStringLiteral("VLEditFontName");
inline const QString FontSizeKey = QStringLiteral("VLEditFontSizeName");

// Whether a family of that name is installed. Font matching substitutes a near family for any name, so a
// QFont made from an unknown one never fails by itself.
bool isInstalledFamily(const QString &family);
// The stored font; none when the stored family is not installed or no positive size is stored.
std::optional<QFont> savedFont();

} // namespace VLEditorFont
