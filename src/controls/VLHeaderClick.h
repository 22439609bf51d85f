#pragma once

#include <QRect>

class QMouseEvent;

// A left click on a section header that counts only when both its press and its release fall in the area.
class VLHeaderClick
{
public:
    // Whether the press fell in the area and is taken.
    bool press(const QMouseEvent *event, const QRect &area);
    // Whether the release completes a click begun in the area.
    bool release(const QMouseEvent *event, const QRect &area);

private:
    bool m_pressedInArea = false;
};
