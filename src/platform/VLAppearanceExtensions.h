#pragma once

#include <QPalette>

// Whether the program is drawn light or dark: the editor theme and the preview styles choose their dark
// variants by it.
namespace VLAppearanceExtensions {

// True for a dark appearance. Where Qt knows the desktop's colour scheme (6.5 on) the scheme decides;
// before, the palette does: dark when its window text is lighter than its window background.
bool isDarkAppearance(const QPalette &palette);

} // namespace VLAppearanceExtensions
