#pragma once

#include "VLItemsArrangement.h"

#include <QList>
#include <QRect>
#include <QWidget>

class QMenu;
class VLPortraitTableHeaderView;

// What the sort header asks of the list it sorts.
class VLPortraitTableHeaderViewDelegate
{
public:
    virtual ~VLPortraitTableHeaderViewDelegate() = default;
    // The name shown for the key; empty for none.
    virtual QString tableViewHeaderDisplayNameForSortDescriptorKey(const VLPortraitTableHeaderView &header,
                                                                   const QString &key) const = 0;
    // The keys in the order of the sort menu.
    virtual QStringList
    tableViewHeaderSortDescriptorKeyDisplayOrder(const VLPortraitTableHeaderView &header) const = 0;
    // The user chose an order.
    virtual void tableViewHeaderSortDescriptorsDidChange(VLPortraitTableHeaderView &header) = 0;
};

// The strip above the portrait list that names its sort key and, clicked on that name or its arrows, offers
// the "Sort" menu of keys and directions. Only the first descriptor counts.
class VLPortraitTableHeaderView : public QWidget
{
    Q_OBJECT

public:
    using SortDescriptor = VLItemsArrangement::SortDescriptor;

    explicit VLPortraitTableHeaderView(QWidget *parent = nullptr);

    const QList<SortDescriptor> &sortDescriptors() const { return m_sortDescriptors; }
    void setSortDescriptors(const QList<SortDescriptor> &descriptors);
    // One ascending descriptor per sortable key: "itemNumber", "title", "pubDate".
    const QList<SortDescriptor> &allSortDescriptors() const { return m_allSortDescriptors; }
    VLPortraitTableHeaderViewDelegate *delegate() const { return m_delegate; }
    void setDelegate(VLPortraitTableHeaderViewDelegate *delegate) { m_delegate = delegate; }

    // The display name of the first descriptor's key, else the key itself.
    QString titleString() const;
    QRect titleFrame() const;
    QRect arrowsImageFrame() const;
    // A new menu of the keys, a separator and the two directions, for the caller to own; each action's data
    // is the descriptor it chooses.
    QMenu *sortMenu(QWidget *parent = nullptr) const;
    // The ascending descriptor of the key; none for an unknown key.
    const SortDescriptor *sortDescriptorForKey(const QString &key) const;
    // The descriptor becomes the only one; the delegate hears of it.
    void setSortOrder(const SortDescriptor &descriptor);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    QList<SortDescriptor> m_sortDescriptors;
    QList<SortDescriptor> m_allSortDescriptors;
    VLPortraitTableHeaderViewDelegate *m_delegate = nullptr;
};
