#pragma once

#include <QRect>
#include <QSize>

// The New Feed sheet's size as it moves between its steps.
namespace VLNewFeedSizing {

constexpr int MinimumClipHeight = 400;
constexpr int TemplateStepGrowth = 10;

// The tallest the sheet's step area may be: from the parent's top edge, below its title and toolbar, down
// to the bottom of the screen's available area, less the sheet's own parts around the step area; at least
// 400, yet never so tall that the sheet is taller than the screen's available area.
int maxClipViewHeight(const QRect &parentFrame, int parentContentHeight, const QRect &screenAvailable,
                      int sheetHeight, int clipHeight);
// The template step's grid grows at each showing until the cap.
int templateStepHeight(int presentHeight, int maxClipHeight);
int informationStepHeight(int bestHeight, int maxClipHeight);
// The frame for a new size that keeps the old frame's top edge and horizontal centre.
QRect frameKeepingTopAndCentre(const QRect &oldFrame, const QSize &newSize);

} // namespace VLNewFeedSizing
