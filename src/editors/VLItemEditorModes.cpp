/*
 * Pure functions behind the editor's mode switches: they turn a segment or swipe into a mode and
 * work out the window's size. An empty optional tells the caller to leave the mode or size as it
 * is.
 */
#include "VLItemEditorModes.h"

namespace VLItemEditorModes {

QString toolbarIdentifierForSelectedView(int mode)
{
    switch (mode) {
    case Edit:
        return QStringLiteral("EditMode");
    case Preview:
        return QStringLiteral("PreviewMode");
    case Template:
        return QStringLiteral("TemplateMode");
    default:
        return {};
    }
}

std::optional<int> modeForSegment(int segment)
{
    // Segment numbers equal the mode numbers, so 0 to 2 pass through and -1 or 3 give none.
    if (segment == Template || segment == Preview || segment == Edit)
        return segment;
    return std::nullopt;
}

std::optional<int> modeForSwipe(int currentMode, double horizontalDelta)
{
    // A delta of exactly 0 counts as a swipe to Edit.
    const int wanted = horizontalDelta < 0 ? Preview : Edit;
    if (wanted == currentMode)
        return std::nullopt;
    return wanted;
}

std::optional<QSize> templateContentSize(const QSize &content)
{
    // Content of 800 by 300 grows to 800 by 400; exactly 670 by 400 is left alone.
    const QSize grown = content.expandedTo(TemplateMinimumContentSize);
    if (grown == content)
        return std::nullopt;
    return grown;
}

bool shouldRestoreEditFrame(const QRect &templateFrame, const QRect &currentFrame, const QRect &editFrame)
{
    return templateFrame == currentFrame && templateFrame.width() != editFrame.width();
}

std::optional<QSize> editContentSize(const QSize &content, const QSize &minimum,
                                     std::optional<int> editContentWidth)
{
    // For content 500 by 300 and a minimum of 600 by 400, no given width yields 600 by 300. With
    // editContentWidth 700 the width already suffices, so the height is raised and the result is
    // 700 by 400.
    QSize size = content;
    if (editContentWidth)
        size.setWidth(*editContentWidth);
    if (minimum.width() > size.width())
        size.setWidth(minimum.width());
    else if (minimum.height() > size.height())
        size.setHeight(minimum.height());
    else if (!editContentWidth)
        return std::nullopt;
    return size;
}

} // namespace VLItemEditorModes
