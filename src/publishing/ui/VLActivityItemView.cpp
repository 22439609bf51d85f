/*
 * Swaps one view at a time into a row and reports the new height to the activity view, which
 * restacks the rows below. Static helpers build the labels, tool buttons and error view for
 * subclasses; they connect no signals, so a subclass does that with the pointers it gets back. The
 * row finds the activity view through its parent widget alone, so a row that has been taken out no
 * longer reaches it.
 */
#include "VLActivityItemView.h"

#include "VLActivityLayout.h"
#include "VLActivityView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

VLActivityItemView::VLActivityItemView(QWidget *parent) : QWidget(parent) {}

void VLActivityItemView::setDrawsAlternatingBackground(bool draws)
{
    if (m_drawsAlternatingBackground == draws)
        return;
    m_drawsAlternatingBackground = draws;
    update();
}

VLActivityView *VLActivityItemView::activityView() const
{
    // A missing parent or one of another class gives null, so callers test the result.
    return qobject_cast<VLActivityView *>(parentWidget());
}

void VLActivityItemView::paintEvent(QPaintEvent *)
{
    if (!m_drawsAlternatingBackground)
        return;
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::AlternateBase));
}

void VLActivityItemView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Only the width follows the row. Height goes the other way, from the view to the row, in
    // showView().
    if (m_shownView)
        m_shownView->resize(width(), m_shownView->height());
}

void VLActivityItemView::showView(QWidget *view)
{
    if (m_shownView == view)
        return;
    if (m_shownView)
        m_shownView->hide();
    // Set before the resize below, because resizeEvent() adjusts whichever view this points to.
    m_shownView = view;
    view->setParent(this);
    // The height is the one the view brings along: an error view, fixed at 84, makes a row of 74
    // grow by ten.
    const int height = view->height();
    view->setGeometry(0, 0, width(), height);
    // Needed after setParent(), which hides a widget whose parent changes.
    view->show();
    resize(width(), height);
    // Nothing refits while the row is not yet among the view's rows.
    if (VLActivityView *activity = activityView())
        activity->setRowHeight(this, height);
}

void VLActivityItemView::setRowLayoutMargins(QLayout *layout)
{
    layout->setContentsMargins(12, 6, 12, 6);
    layout->setSpacing(2);
}

QLabel *VLActivityItemView::makeRowLabel(QWidget *parent)
{
    auto *label = new QLabel(parent);
    // Feed, file, weblog and item names and error texts come from outside: never markup.
    label->setTextFormat(Qt::PlainText);
    return label;
}

QToolButton *VLActivityItemView::makeRowToolButton(QWidget *parent, QStyle::StandardPixmap icon,
                                                   const QString &toolTip, const QString &name)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setIcon(parent->style()->standardIcon(icon));
    button->setToolTip(toolTip);
    button->setAutoRaise(true);
    return button;
}

VLActivityItemView::RowErrorView VLActivityItemView::makeRowErrorView(QWidget *parent, const QString &name,
                                                                      const QString &retryText,
                                                                      const QString &retryName)
{
    auto *view = new QWidget(parent);
    view->setObjectName(name);
    view->setFixedHeight(VLActivityLayout::ErrorRowHeight);
    // The message label is made first, then the description; the two buttons stay null until they
    // are made below.
    RowErrorView error{view, makeRowLabel(view), makeRowLabel(view), nullptr, nullptr};
    QFont bold = error.messageLabel->font();
    bold.setBold(true);
    error.messageLabel->setFont(bold);
    error.informativeLabel->setWordWrap(true);
    error.retryButton = new QPushButton(retryText, view);
    error.retryButton->setObjectName(retryName);
    error.dismissButton = makeRowToolButton(view, QStyle::SP_DialogCloseButton, tr("Dismiss"),
                                            QStringLiteral("dismissButton"));
    auto *texts = new QVBoxLayout;
    texts->addWidget(error.messageLabel);
    texts->addWidget(error.informativeLabel, 1);
    auto *layout = new QHBoxLayout(view);
    setRowLayoutMargins(layout);
    layout->addLayout(texts, 1);
    layout->addWidget(error.retryButton, 0, Qt::AlignTop);
    layout->addWidget(error.dismissButton, 0, Qt::AlignTop);
    view->hide();
    return error;
}

void VLActivityItemView::removeFromActivityView()
{
    // The job's address is the key addJob() filed the row under. The row is only deleted later, so
    // a click handler of the row can still return through it.
    if (VLActivityView *activity = activityView())
        activity->removeJob(activityJobObject(m_job));
}
