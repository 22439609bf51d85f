#pragma once

#include <QRect>
#include <QSize>
#include <QString>

#include <optional>

// The decisions of the item editor's three modes (Edit 0, Preview 1, Template 2), made without a window:
// which toolbar item stands for a mode, where a segment or a swipe leads, and how big the window's
// content becomes on a switch.
namespace VLItemEditorModes {

enum Mode { Edit = 0, Preview = 1, Template = 2 };

// The least content size of Template mode.
inline constexpr QSize TemplateMinimumContentSize(670, 400);

// "EditMode", "PreviewMode", "TemplateMode"; empty for any other number.
QString toolbarIdentifierForSelectedView(int mode);
// The mode a segment of the mode control stands for; none for a number out of range.
std::optional<int> modeForSegment(int segment);
// A leftward swipe (negative horizontal delta) goes to Preview unless the editor is there; any other goes
// to Edit unless the editor is there. Template is never reached this way.
std::optional<int> modeForSwipe(int currentMode, double horizontalDelta);

// Template mode: the content grown, each side on its own, to the mode's least size; none when it is big
// enough already.
std::optional<QSize> templateContentSize(const QSize &content);
// Whether leaving Template mode gives back the Edit frame: the window is where and as big as Template mode
// made it, and that differs in width from the Edit frame.
bool shouldRestoreEditFrame(const QRect &templateFrame, const QRect &currentFrame, const QRect &editFrame);
// Edit mode: the content size to resize to, or none to keep the window. The width comes first: the height
// is raised to the least height only when the width needed no change. With a restore due, the content
// takes editContentWidth before the least size is applied.
std::optional<QSize> editContentSize(const QSize &content, const QSize &minimum,
                                     std::optional<int> editContentWidth);

} // namespace VLItemEditorModes
