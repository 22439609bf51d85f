/*
 * Shows a path as a row of icons and names that can be double-clicked. setPath splits the path
 * into items, layoutItems turns their widths into rectangles, and painting and hit testing read
 * those rectangles. The two lists must match index for index, so layoutItems has to run after each
 * change of the items; it also runs when the size, font or style changes.
 */
#include "VLPathControl.h"

#include <QDir>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

#include <cmath>

namespace {

constexpr int PathIconSize = 16;
constexpr int PathItemPadding = 4;
constexpr int PathSeparatorWidth = 14;
// A shortened folder keeps its icon and a few letters.
constexpr int PathShortenedItemWidth = PathIconSize + 2 * PathItemPadding + 12;

} // namespace

VLPathControl::VLPathControl(QWidget *parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void VLPathControl::setPath(const QString &path)
{
    m_path = path;
    m_items.clear();
    if (!path.isEmpty()) {
        // For "/data/old/../pics/a.png" the items get the paths "/", "/data", "/data/pics" and
        // "/data/pics/a.png". A relative path is resolved against the current directory, while
        // m_path keeps the text as given.
        const QString cleaned = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
        const QStringList parts = cleaned.split(u'/', Qt::SkipEmptyParts);
        // The root needs its own item, since the split drops the empty part before the first
        // slash.
        m_items.append({QStringLiteral("/"), QStringLiteral("/")});
        QString current;
        for (const QString &part : parts) {
            current += u'/' + part;
            m_items.append({part, current});
        }
    }
    // The disk is asked once here rather than on each paint. A path that does not exist counts as
    // a file.
    m_lastItemIsFile = !m_items.isEmpty() && !QFileInfo(m_items.last().path).isDir();
    layoutItems();
    updateGeometry();
    update();
}

// A name 40.3 wide gives 16 + 2 * 4 + 41 = 65, leaving the text exactly the 41 it needs.
int VLPathControl::naturalItemWidth(int index) const
{
    // Rounded up: the text is elided when it is a fraction wider than its room.
    const qreal textWidth = QFontMetricsF(font()).horizontalAdvance(m_items.at(index).title);
    return PathIconSize + 2 * PathItemPadding + int(std::ceil(textWidth));
}

// Take items of 100, 90 and 80 in a control 200 wide: with two separators the total is 298.
// Shortening the first to 36 leaves 234, shortening the second leaves 180, which fits, and the
// last stays at 80. The last item is outside the loop, so it can run past the right edge when the
// folders cannot give up enough.
void VLPathControl::layoutItems()
{
    QList<int> widths;
    int total = 0;
    for (int index = 0; index < m_items.size(); ++index) {
        widths.append(naturalItemWidth(index));
        total += widths.last() + (index > 0 ? PathSeparatorWidth : 0);
    }
    // The folders nearest the root give up their room first.
    for (int index = 0; index + 1 < widths.size() && total > width(); ++index) {
        // A folder narrower than the shortened width keeps its own, so this step does not widen
        // it.
        const int shortened = std::min(widths.at(index), PathShortenedItemWidth);
        total -= widths.at(index) - shortened;
        widths[index] = shortened;
    }
    m_rects.clear();
    int x = 0;
    for (int index = 0; index < widths.size(); ++index) {
        if (index > 0)
            x += PathSeparatorWidth;
        m_rects.append(QRect(x, 0, widths.at(index), height()));
        x += widths.at(index);
    }
}

QRect VLPathControl::itemRect(int index) const
{
    // value() answers an empty rectangle for an index out of range.
    return m_rects.value(index);
}

// The rectangles leave the separators out, so a point on a separator answers -1.
int VLPathControl::itemAt(const QPoint &point) const
{
    for (int index = 0; index < m_rects.size(); ++index) {
        if (m_rects.at(index).contains(point))
            return index;
    }
    return -1;
}

// Measured from the full names, not the shortened ones, so a layout can give the room back.
QSize VLPathControl::sizeHint() const
{
    int width = 0;
    for (int index = 0; index < m_items.size(); ++index)
        width += naturalItemWidth(index) + (index > 0 ? PathSeparatorWidth : 0);
    return {width, std::max(PathIconSize, fontMetrics().height()) + PathItemPadding};
}

QSize VLPathControl::minimumSizeHint() const
{
    // Room for one shortened item, which lets a layout squeeze the control until layoutItems
    // shortens the folders.
    return {PathShortenedItemWidth, sizeHint().height()};
}

void VLPathControl::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QIcon folderIcon = style()->standardIcon(QStyle::SP_DirIcon);
    const QIcon fileIcon = style()->standardIcon(QStyle::SP_FileIcon);
    for (int index = 0; index < m_items.size(); ++index) {
        const QRect rect = m_rects.at(index);
        const bool isFile = index + 1 == m_items.size() && m_lastItemIsFile;
        const QRect iconRect(rect.left() + PathItemPadding, rect.center().y() - PathIconSize / 2,
                             PathIconSize, PathIconSize);
        (isFile ? fileIcon : folderIcon).paint(&painter, iconRect);
        const QRect textRect = rect.adjusted(PathIconSize + 2 * PathItemPadding, 0, 0, 0);
        // An item cut to 36 has 12 left for its text, so a longer name is elided here.
        painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
                         fontMetrics().elidedText(m_items.at(index).title, Qt::ElideRight, textRect.width()));
        if (index > 0)
            painter.drawText(
                QRect(rect.left() - PathSeparatorWidth, rect.top(), PathSeparatorWidth, rect.height()),
                Qt::AlignCenter, QStringLiteral("›"));
    }
}

void VLPathControl::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (const int index = itemAt(event->position().toPoint()); index >= 0)
        emit pathItemDoubleClicked(m_items.at(index).path);
}

void VLPathControl::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The font and the style measure the items; a new path or size re-lays out where it is set.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        layoutItems();
        updateGeometry();
    }
}

void VLPathControl::resizeEvent(QResizeEvent *event)
{
    // width() and height() already hold the new size at this point.
    QWidget::resizeEvent(event);
    layoutItems();
}
