/*
 * Works out how tall the step area may be and where the resized sheet goes, from plain numbers and
 * without touching a window.
 */
#include "VLNewFeedSizing.h"

#include <algorithm>
#include <cmath>

namespace VLNewFeedSizing {

int maxClipViewHeight(const QRect &parentFrame, int parentContentHeight, const QRect &screenAvailable,
                      int sheetHeight, int clipHeight)
{
    const int aroundClip = sheetHeight - clipHeight;
    const int titleAndToolbar = parentFrame.height() - parentContentHeight;
    const int belowParentTop = screenAvailable.y() + screenAvailable.height() - parentFrame.y();
    // With 900 below the parent's top, 80 of title and toolbar and 100 around the clip, this gives
    // 720.
    const int height = std::max(belowParentTop - titleAndToolbar - aroundClip, MinimumClipHeight);
    // Window managers place dialogs and may not move the parent, so the screen is the hard limit.
    return std::min(height, screenAvailable.height() - aroundClip);
}

int templateStepHeight(int presentHeight, int maxClipHeight)
{
    return std::min(presentHeight + TemplateStepGrowth, maxClipHeight);
}

int informationStepHeight(int bestHeight, int maxClipHeight)
{
    return std::min(bestHeight, maxClipHeight);
}

QRect frameKeepingTopAndCentre(const QRect &oldFrame, const QSize &newSize)
{
    // Halves round down for negative differences too: growing from 600 to 605 moves x by -3, where
    // integer division would give -2.
    const int x = oldFrame.x() + int(std::floor((oldFrame.width() - newSize.width()) / 2.0));
    return {QPoint(x, oldFrame.y()), newSize};
}

} // namespace VLNewFeedSizing
