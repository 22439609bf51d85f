#include "VLPublishDisclosureView.h"

#include <QLayout>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

VLPublishDisclosureView::VLPublishDisclosureView(const QString &title, QWidget *parent)
    : QWidget(parent), m_disclosureButton(new QToolButton(this)), m_clipView(new QWidget(this))
{
    m_disclosureButton->setText(title);
    m_disclosureButton->setCheckable(true);
    m_disclosureButton->setAutoRaise(true);
    m_disclosureButton->setArrowType(Qt::RightArrow);
    m_disclosureButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    connect(m_disclosureButton, &QToolButton::clicked, this, &VLPublishDisclosureView::toggleDetailVisible);

    // The clip view starts with no height; the detail inside it keeps its own height and is pinned to the
    // clip's bottom, so a growing clip reveals it from the header down.
    m_clipView->setFixedHeight(0);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_disclosureButton, 0, Qt::AlignLeft);
    layout->addWidget(m_clipView);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void VLPublishDisclosureView::setDetailView(QWidget *detailView)
{
    m_detailView = detailView;
    if (!detailView)
        return;
    detailView->setParent(m_clipView);
    detailView->resize(m_clipView->width(), detailView->sizeHint().height());
    detailView->move(0, -detailView->height());
    detailView->hide();
}

int VLPublishDisclosureView::beginToggle()
{
    const bool expanding = !m_detailVisible;
    const int d = m_detailView ? m_detailView->height() : 0;
    if (expanding && m_detailView)
        m_detailView->show();
    m_disclosureButton->setChecked(expanding);
    m_disclosureButton->setArrowType(expanding ? Qt::DownArrow : Qt::RightArrow);
    return expanding ? d : -d;
}

void VLPublishDisclosureView::setClipHeight(int height)
{
    m_clipView->setFixedHeight(height);
    if (m_detailView)
        m_detailView->setGeometry(0, height - m_detailView->height(), m_clipView->width(), m_detailView->height());
}

void VLPublishDisclosureView::finishToggle()
{
    m_detailVisible = !m_detailVisible;
    // Hidden only now, so that it stays in sight while it slides out; hidden controls leave the tab order.
    if (!m_detailVisible && m_detailView)
        m_detailView->hide();
    emit detailVisibleChanged(m_detailVisible);
}

void VLPublishDisclosureView::toggleDetailVisible()
{
    if (m_animation)
        return;
    const int d = beginToggle();
    QWidget *topLevel = window();
    const QRect startFrame = topLevel->geometry();
    const int startClipHeight = m_clipView->height();

    // Window and clip change together, step by step, so the layout below the section follows the bottom edge.
    const auto applyStep = [this, topLevel, startFrame, startClipHeight](int step) {
        setClipHeight(startClipHeight + step);
        // Every layout between the section and the window learns of the new height now, from the inside
        // out: left to posted layout requests, the ones raised while others are handled wait for a later
        // turn, and the window would be resized around views still laid out for the old height (rows
        // squeezed together at the top, the gap left above the buttons).
        for (QWidget *widget = this; widget; widget = widget->parentWidget()) {
            if (QLayout *layout = widget->layout()) {
                layout->invalidate();
                layout->activate();
            }
            if (widget == topLevel)
                break;
        }
        QRect frame = startFrame;
        frame.setHeight(startFrame.height() + step);
        topLevel->setGeometry(frame);
    };
    if (m_animationDuration <= 0 || d == 0) {
        applyStep(d);
        finishToggle();
        return;
    }
    m_animation = new QVariantAnimation(this);
    m_animation->setDuration(m_animationDuration);
    m_animation->setStartValue(0);
    m_animation->setEndValue(d);
    connect(m_animation, &QVariantAnimation::valueChanged, this,
            [applyStep](const QVariant &value) { applyStep(value.toInt()); });
    connect(m_animation, &QVariantAnimation::finished, this, [this, applyStep, d] {
        applyStep(d);
        m_animation->deleteLater();
        m_animation = nullptr;
        finishToggle();
    });
    m_animation->start();
}

void VLPublishDisclosureView::toggleDetailWithoutAnimation()
{
    if (m_animation)
        return;
    const int d = beginToggle();
    setClipHeight(m_clipView->height() + d);
    finishToggle();
}
