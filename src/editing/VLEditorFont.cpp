/*
 * Reads the editor's font from the user defaults, giving one only when both family and size are
 * usable; callers must handle nullopt.
 */
#include "VLEditorFont.h"

#include "platform/VLUserDefaults.h"

#include <QFontDatabase>

namespace VLEditorFont {

bool isInstalledFamily(const QString &family)
{
    return !family.isEmpty() && QFontDatabase::families().contains(family, Qt::CaseInsensitive);
}

std::optional<QFont> savedFont()
{
    const VLUserDefaults &defaults = VLUserDefaults::standardUserDefaults();
    const QString family = defaults.stringForKey(FontNameKey);
    const double size = defaults.doubleForKey(FontSizeKey);
    // QFont does not accept a point size of 0 or less.
    if (!isInstalledFamily(family) || size <= 0)
        return std::nullopt;
    QFont font(family);
    font.setPointSizeF(size);
    return font;
}

} // namespace VLEditorFont
