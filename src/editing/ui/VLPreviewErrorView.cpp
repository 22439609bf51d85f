/*
 * Centres a text box on a white view. The box is in no layout of the view, so each resize places
 * it again through errorBoxGeometry(), using the box's own current height.
 */
#include "VLPreviewErrorView.h"

#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

VLPreviewErrorView::VLPreviewErrorView(QWidget *parent) : QWidget(parent)
{
    m_errorBox = new QFrame(this);
    m_errorBox->setFrameShape(QFrame::StyledPanel);
    auto *layout = new QVBoxLayout(m_errorBox);
    m_errorTextField = new QLabel(m_errorBox);
    m_errorTextField->setTextFormat(Qt::PlainText);
    m_errorTextField->setWordWrap(true);
    m_errorTextField->setAlignment(Qt::AlignCenter);
    m_errorTextField->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_errorTextField);
    // Sets the height that layOutErrorBox() reads back and keeps on later resizes.
    m_errorBox->resize(m_errorBox->width(), 80);
}

void VLPreviewErrorView::setErrorText(const QString &text)
{
    m_errorTextField->setText(text);
}

QString VLPreviewErrorView::errorText() const
{
    return m_errorTextField->text();
}

// A 400 by 300 view with a box height of 80 gives x 20, y 110, width 360. Views up to 40 wide give
// width 0. A view lower than the box gives a negative y, so the box overhangs top and bottom about
// equally.
QRect VLPreviewErrorView::errorBoxGeometry(const QSize &viewSize, int boxHeight)
{
    const int width = std::max(0, viewSize.width() - 40);
    const int x = int(std::floor((viewSize.width() - width) * 0.5));
    const int y = int(std::floor((viewSize.height() - boxHeight) * 0.5));
    return QRect(x, y, width, boxHeight);
}

void VLPreviewErrorView::layOutErrorBox()
{
    m_errorBox->setGeometry(errorBoxGeometry(size(), m_errorBox->height()));
}

void VLPreviewErrorView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layOutErrorBox();
}

void VLPreviewErrorView::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), Qt::white);
}
