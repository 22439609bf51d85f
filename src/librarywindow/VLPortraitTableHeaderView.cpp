/*
 * Draws the sort header of the portrait list and turns clicks on it into a new sort order. The
 * title and arrows frames are worked out from the first descriptor, and painting and hit testing
 * share them, so the drawn area is the one that reacts. A left click there builds a menu whose key
 * and direction actions carry whole descriptors. The triggered one goes to setSortOrder, which
 * stores it, tells the delegate and repaints.
 */
#include "VLPortraitTableHeaderView.h"

#include "controls/VLTemplateImage.h"

#include <QAction>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace {

const QString PopupArrowsImageName = QStringLiteral("PopupArrows");
constexpr int HeaderTitleLeft = 15;
constexpr int HeaderArrowsGap = 5;

} // namespace

VLPortraitTableHeaderView::VLPortraitTableHeaderView(QWidget *parent)
    : QWidget(parent), m_allSortDescriptors{{QStringLiteral("itemNumber"), true, false},
                                            {QStringLiteral("title"), true, false},
                                            {QStringLiteral("pubDate"), true, false}}
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

// The delegate is not told, unlike in setSortOrder, so it may call this while answering a change
// without being called again.
void VLPortraitTableHeaderView::setSortDescriptors(const QList<SortDescriptor> &descriptors)
{
    m_sortDescriptors = descriptors;
    update();
}

QString VLPortraitTableHeaderView::titleString() const
{
    if (m_sortDescriptors.isEmpty())
        return QString();
    const QString &key = m_sortDescriptors.first().key;
    const QString name =
        m_delegate ? m_delegate->tableViewHeaderDisplayNameForSortDescriptorKey(*this, key) : QString();
    return name.isEmpty() ? key : name;
}

QRect VLPortraitTableHeaderView::titleFrame() const
{
    const QSize size = fontMetrics().size(Qt::TextSingleLine, titleString());
    return QRect(HeaderTitleLeft, (height() - size.height()) / 2, size.width(), size.height());
}

// Starts after the title and the gap. QRect::right() is the last pixel inside, hence the + 1: a
// title 40 wide spans 15 to 54, so the arrows begin at 60. The floor matters when the image is
// taller than the header: 20 against 23 gives -2, where integer division would give -1.
QRect VLPortraitTableHeaderView::arrowsImageFrame() const
{
    const QSize size = VLTemplateImage::defaultSize(PopupArrowsImageName).toSize();
    return QRect(titleFrame().right() + 1 + HeaderArrowsGap,
                 int(std::floor((height() - size.height()) / 2.0)), size.width(), size.height());
}

QSize VLPortraitTableHeaderView::sizeHint() const
{
    return QSize(HeaderTitleLeft * 2 + fontMetrics().horizontalAdvance(titleString()),
                 fontMetrics().height() + 8);
}

// The pointer leads into m_allSortDescriptors, which the constructor fills, so the header keeps
// ownership and callers must not delete it.
const VLPortraitTableHeaderView::SortDescriptor *
VLPortraitTableHeaderView::sortDescriptorForKey(const QString &key) const
{
    for (const SortDescriptor &descriptor : m_allSortDescriptors) {
        if (descriptor.key == key)
            return &descriptor;
    }
    return nullptr;
}

QMenu *VLPortraitTableHeaderView::sortMenu(QWidget *parent) const
{
    auto *menu = new QMenu(tr("Sort"), parent);
    const SortDescriptor current = m_sortDescriptors.isEmpty() ? SortDescriptor() : m_sortDescriptors.first();
    const QStringList keys =
        m_delegate ? m_delegate->tableViewHeaderSortDescriptorKeyDisplayOrder(*this) : QStringList();
    for (const QString &key : keys) {
        const SortDescriptor *descriptor = sortDescriptorForKey(key);
        // An unknown key stops a debug build here; where assertions are compiled out, the key is
        // left out of the menu.
        Q_ASSERT_X(descriptor, "VLPortraitTableHeaderView::sortMenu",
                   qPrintable(QStringLiteral("Descriptor for key \"%1\" not found").arg(key)));
        if (!descriptor)
            continue;
        // The delegate is set whenever this runs, because without one the list of keys is empty.
        const QString name = m_delegate->tableViewHeaderDisplayNameForSortDescriptorKey(*this, key);
        QAction *action = menu->addAction(name.isEmpty() ? key : name);
        action->setCheckable(true);
        action->setChecked(key == current.key);
        // The action holds a copy of the ascending descriptor, so choosing a key also drops a
        // descending order.
        action->setData(QVariant::fromValue(*descriptor));
    }
    menu->addSeparator();
    // The checked direction carries the current descriptor and the other one its reverse. With
    // "title" descending, "Ascending" is unchecked and carries "title" ascending.
    SortDescriptor reversed = current;
    reversed.ascending = !current.ascending;
    for (const bool ascending : {true, false}) {
        QAction *action = menu->addAction(ascending ? tr("Ascending") : tr("Descending"));
        action->setCheckable(true);
        action->setChecked(ascending == current.ascending);
        action->setData(QVariant::fromValue(ascending == current.ascending ? current : reversed));
    }
    return menu;
}

void VLPortraitTableHeaderView::setSortOrder(const SortDescriptor &descriptor)
{
    // Stored before the delegate is called, so that it reads the new order from sortDescriptors().
    m_sortDescriptors = {descriptor};
    if (m_delegate)
        m_delegate->tableViewHeaderSortDescriptorsDidChange(*this);
    update();
}

void VLPortraitTableHeaderView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(QRect(0, height() - 1, width(), 1), QColor::fromRgbF(0.6f, 0.6f, 0.6f));
    const QRect arrows = arrowsImageFrame();
    const QColor textColor = palette().color(QPalette::Text);
    painter.drawPixmap(arrows.topLeft(), VLTemplateImage::pixmap(PopupArrowsImageName, arrows.size(),
                                                                 textColor, devicePixelRatioF()));
    painter.setPen(textColor);
    painter.drawText(titleFrame(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, titleString());
}

void VLPortraitTableHeaderView::mousePressEvent(QMouseEvent *event)
{
    // The united rectangle also takes in the gap between title and arrows.
    const QRect target = titleFrame().united(arrowsImageFrame());
    if (event->button() != Qt::LeftButton || !target.contains(event->position().toPoint())) {
        QWidget::mousePressEvent(event);
        return;
    }
    QMenu *menu = sortMenu(this);
    // The menu hides before the chosen action triggers. deleteLater waits for the event loop, so
    // the action and its data still exist when the handler below reads them.
    connect(menu, &QMenu::aboutToHide, menu, &QObject::deleteLater);
    connect(menu, &QMenu::triggered, this,
            [this](QAction *action) { setSortOrder(action->data().value<SortDescriptor>()); });
    // popup returns at once, so the menu has to live on the heap and be connected beforehand.
    menu->popup(mapToGlobal(target.topLeft()));
}
