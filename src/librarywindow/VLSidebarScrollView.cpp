/*
 * Stacks the outline over the function bar, gives the outline all spare height, and redecides the
 * bar's border whenever the outline's scroll range changes.
 */
#include "VLSidebarScrollView.h"

#include "VLSidebarFunctionView.h"
#include "VLSidebarOutlineView.h"

#include <QScrollBar>
#include <QVBoxLayout>

VLSidebarScrollView::VLSidebarScrollView(VLSidebarOutlineView *outline, QWidget *parent)
    : QWidget(parent), m_outline(outline), m_functionView(new VLSidebarFunctionView(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_outline, 1);
    layout->addWidget(m_functionView);
    // The scroll bar's range is what the rows need beyond what the outline shows.
    connect(m_outline->verticalScrollBar(), &QScrollBar::rangeChanged, this, &VLSidebarScrollView::tile);
    // The signal reports later changes only, so the border is set once here from the present
    // range.
    tile();
}

void VLSidebarScrollView::tile()
{
    m_functionView->setDrawBorder(m_outline->verticalScrollBar()->maximum() > 0);
}
