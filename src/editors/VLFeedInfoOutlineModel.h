#pragma once

#include <QAbstractItemModel>

class VLDisclosureItemView;
class VLFeedInfoViewController;

// The outline beside a feed view or settings view: one row per pane and, below a pane, one row per
// section it shows, but only while it shows at least two. A pane with more than one section in all has
// an arrow, whatever a search leaves of them. The section rows are taken from the panes at each reload.
class VLFeedInfoOutlineModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    enum Role {
        // Whether a pane row's warning button shows.
        HasErrorsRole = Qt::UserRole + 1,
        // The row's icon, given outside DecorationRole where icons are kept from accessibility.
        IconRole,
    };
    static constexpr int PaneRowHeight = 36;
    static constexpr int SectionRowHeight = 19;

    explicit VLFeedInfoOutlineModel(QObject *parent = nullptr);

    void setPanes(const QList<VLFeedInfoViewController *> &panes);
    const QList<VLFeedInfoViewController *> &panes() const { return m_panes; }
    // Pane rows carry HasErrorsRole (the feed view) and icons only in IconRole.
    void setShowsErrorButtons(bool showsErrorButtons) { m_showsErrorButtons = showsErrorButtons; }
    bool showsErrorButtons() const { return m_showsErrorButtons; }

    // Takes each pane's visible sections afresh.
    void reloadData();
    // The pane rows' error state changed: their rows are redrawn in place.
    void errorsDidChange();

    VLFeedInfoViewController *paneForIndex(const QModelIndex &index) const;
    // Null for a pane row.
    VLDisclosureItemView *sectionForIndex(const QModelIndex &index) const;
    QModelIndex indexForPane(const VLFeedInfoViewController *pane) const;
    QModelIndex indexForSection(const VLDisclosureItemView *section) const;
    // The first pane, in pane order, holding the section; none when no pane does.
    VLFeedInfoViewController *parentForItemView(const VLDisclosureItemView *section) const;

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    bool hasChildren(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    QList<VLFeedInfoViewController *> m_panes;
    QList<QList<VLDisclosureItemView *>> m_sectionRows;
    bool m_showsErrorButtons = false;
};
