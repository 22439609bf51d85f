/*
 * Stacks the preview over the enclosure strip and slides the strip by animating its maximum
 * height. Showing and hiding share slideEnclosureView(), which records the wanted state; the
 * animation's finished handler reads that state to decide how to leave the strip.
 */
#include "VLPreviewContainerView.h"

#include "VLPreviewView.h"

#include <QPropertyAnimation>
#include <QVBoxLayout>

namespace {

// One duration shared by all containers in the process.
int &slideDuration()
{
    static int milliseconds = 200;
    return milliseconds;
}

} // namespace

VLPreviewContainerView::VLPreviewContainerView(QWidget *enclosureView, QWidget *parent)
    : QWidget(parent), m_previewView(new VLPreviewView(this)), m_enclosureView(enclosureView)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_previewView, 1);
    layout->addWidget(m_enclosureView);
    // The strip slides by its height: the layout gives it what the animation leaves it.
    m_animation = new QPropertyAnimation(m_enclosureView, "maximumHeight", this);
    connect(m_animation, &QPropertyAnimation::finished, this, [this] {
        // After hiding, the maximum height stays 0 until the next slide or direct show sets it.
        // After showing, the limit is lifted so that the strip can grow again.
        if (!m_enclosureShown)
            m_enclosureView->setVisible(false);
        else
            m_enclosureView->setMaximumHeight(QWIDGETSIZE_MAX);
    });
}

void VLPreviewContainerView::setAnimationDuration(int milliseconds)
{
    slideDuration() = milliseconds;
}

void VLPreviewContainerView::showEnclosureViewWithAnimation(bool animate)
{
    slideEnclosureView(true, animate);
}

void VLPreviewContainerView::hideEnclosureViewWithAnimation(bool animate)
{
    slideEnclosureView(false, animate);
}

void VLPreviewContainerView::slideEnclosureView(bool shown, bool animate)
{
    // Stopping a slide midway does not emit finished, so the old slide cannot hide or release the
    // strip under the new state.
    m_animation->stop();
    m_enclosureShown = shown;
    const int height = m_enclosureView->sizeHint().height();
    if (!animate || slideDuration() == 0) {
        // An interrupted slide may have left a small limit, say 12 pixels, which would clip the
        // strip when shown at once.
        m_enclosureView->setMaximumHeight(QWIDGETSIZE_MAX);
        m_enclosureView->setVisible(shown);
        return;
    }
    // A hidden widget gets no room in the layout, so the strip must be visible while it slides,
    // even on its way out.
    m_enclosureView->setVisible(true);
    m_animation->setDuration(slideDuration());
    // Hiding starts from the height on screen: a strip 20 pixels high with a hint of 50 shrinks
    // from 20 instead of jumping.
    m_animation->setStartValue(shown ? 0 : std::min(m_enclosureView->height(), height));
    m_animation->setEndValue(shown ? height : 0);
    m_animation->start();
}
