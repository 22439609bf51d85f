/*
 * Replaces QSplitter's handles with ones that have an empty size hint and paint nothing, and sets
 * the handle width to 0 as well.
 */
#include "VLZeroPixelSplitView.h"

namespace {

class VLZeroPixelSplitHandle : public QSplitterHandle
{
public:
    using QSplitterHandle::QSplitterHandle;

    QSize sizeHint() const override { return QSize(0, 0); }

protected:
    // The base class would draw the style's divider.
    void paintEvent(QPaintEvent *) override {}
};

} // namespace

VLZeroPixelSplitView::VLZeroPixelSplitView(Qt::Orientation orientation, QWidget *parent)
    : QSplitter(orientation, parent)
{
    setHandleWidth(0);
}

QSplitterHandle *VLZeroPixelSplitView::createHandle()
{
    return new VLZeroPixelSplitHandle(orientation(), this);
}
