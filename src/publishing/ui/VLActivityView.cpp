/*
 * Keeps three records of the same rows in step: the widgets in order, the layout's tops and
 * heights at the same indexes, and a hash from job address to row. addJob() and removeJob() change
 * all three and then move the affected widgets. A row that switches to a view of another height
 * comes back through setRowHeight(), which shifts the rows below and refits the window.
 */
#include "VLActivityView.h"

#include "VLActivityItemView.h"
#include "VLPublishActivityItemView.h"

#include "controls/VLWindowFrameFitting.h"
#include "weblogs/ui/VLSharingActivityItemView.h"
#include "weblogs/ui/VLWeblogActivityItemView.h"

#include <QPaintEvent>
#include <QPainter>

VLActivityView::VLActivityView(QWidget *parent) : QWidget(parent) {}

QList<VLActivityJob> VLActivityView::jobs() const
{
    QList<VLActivityJob> jobs;
    jobs.reserve(m_rows.size());
    for (const VLActivityItemView *row : m_rows)
        jobs.append(row->job());
    return jobs;
}

QString VLActivityView::emptyText()
{
    return tr("No jobs in progress");
}

VLActivityItemView *VLActivityView::makeRow(const VLActivityJob &job)
{
    // The kinds are tried in this order: publish, weblog, sharing.
    if (std::holds_alternative<std::shared_ptr<VLPublishJob>>(job))
        return new VLPublishActivityItemView(this);
    if (std::holds_alternative<std::shared_ptr<VLWeblogJob>>(job))
        return new VLWeblogActivityItemView(this);
    return new VLSharingActivityItemView(this);
}

void VLActivityView::addJob(const VLActivityJob &job)
{
    const void *object = activityJobObject(job);
    if (!object || m_rowOfJob.contains(object))
        return;
    const int height = VLActivityLayout::initialRowHeight(activityJobIsError(job));
    // The layout and m_rows are both appended to here, so this index is valid in both.
    const qsizetype index = m_layout.appendRow(height);
    VLActivityItemView *row = makeRow(job);
    m_rows.append(row);
    m_rowOfJob.insert(object, row);
    row->setGeometry(0, m_layout.rowTop(index), width(), height);
    row->setDrawsAlternatingBackground(VLActivityLayout::drawsAlternatingBackground(index));
    // Comes after the row is listed and placed: if the row switches views while taking the job,
    // setRowHeight() can already find it.
    row->setJob(job);
    row->show();
    update();
    adjustWindowToFit();
}

void VLActivityView::removeJob(const void *jobObject)
{
    // Dropping the hash entry first means that a second removal of the same job, even one made
    // during this one, finds nothing.
    VLActivityItemView *row = m_rowOfJob.take(jobObject);
    if (!row)
        return;
    const qsizetype index = m_rows.indexOf(row);
    m_rows.removeAt(index);
    m_layout.removeRow(index);
    // The row may be the one telling this right now (its own button, its job's call): it goes once that is
    // over, and nothing reaches this view through it meanwhile.
    row->hide();
    row->setParent(nullptr);
    row->deleteLater();
    // The rows below also change their background: after row 1 goes, row 2 becomes row 1 and keeps
    // no plain background but gets the alternating one.
    placeRowsFrom(index);
    update();
    // Once the last row is gone the window keeps its height until the next fit.
    if (!m_rows.isEmpty())
        adjustWindowToFit();
}

void VLActivityView::removeEndedJob(const void *jobObject)
{
    // The row is out before the signal, so a listener that checks for an empty view sees the final
    // state.
    removeJob(jobObject);
    emit endedJobDidLeave();
}

void VLActivityView::setRowHeight(VLActivityItemView *row, int height)
{
    const qsizetype index = m_rows.indexOf(row);
    if (index < 0)
        return;
    if (m_layout.rowHeight(index) == height)
        return;
    m_layout.setRowHeight(index, height);
    // The row itself is not resized here, since showView() has done that before calling; only the
    // rows below move.
    placeRowsFrom(index + 1);
    adjustWindowToFit();
}

void VLActivityView::placeRowsFrom(qsizetype index)
{
    for (qsizetype i = index; i < m_rows.size(); ++i) {
        VLActivityItemView *row = m_rows.at(i);
        row->move(0, m_layout.rowTop(i));
        row->setDrawsAlternatingBackground(VLActivityLayout::drawsAlternatingBackground(i));
    }
}

void VLActivityView::adjustWindowToFit()
{
    // The view is the window's whole content, so the window is as high as the rows; a hidden window lays
    // out nothing, so the view follows here rather than through the window's layout.
    QWidget *panel = window();
    const QSize size(panel->width(), m_layout.contentHeight());
    if (panel->size() != size)
        panel->setGeometry(VLWindowFrameFitting::geometryKeepingTopEdge(panel, size));
    // Without a parent the view is its own window and has its size from the step above.
    if (panel != this)
        resize(panel->width(), size.height());
}

void VLActivityView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Each row passes the new width on to its shown view in its own resizeEvent().
    for (VLActivityItemView *row : std::as_const(m_rows))
        row->resize(width(), row->height());
}

void VLActivityView::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), palette().color(QPalette::Base));
    if (!m_rows.isEmpty())
        return;
    QFont font = this->font();
    font.setPointSizeF(font.pointSizeF() * 0.85);
    painter.setFont(font);
    painter.setPen(palette().color(QPalette::PlaceholderText));
    const QSize text = QFontMetrics(font).size(Qt::TextSingleLine, emptyText());
    const QRect area = event->rect();
    painter.drawText(QRect(QPoint(area.x() + (area.width() - text.width()) / 2,
                                  area.y() + (area.height() - text.height()) / 2),
                           text),
                     Qt::AlignCenter | Qt::TextSingleLine, emptyText());
}
