#pragma once

#include <QAbstractTableModel>

class VLPublishPanelSettings;

// The publish sheet's list of files as a table: a tick ("Selected") that says whether the file goes up this
// time, and the file's icon and name ("Filename"). Rows are never selected; Space flips the tick of the
// current row.
class VLPublishFileUploadsController : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { SelectedColumn = 0, FilenameColumn = 1 };
    // "XMLDocument" on the feed's row, whose icon stands for the feed document; empty on the others.
    static constexpr int IconNameRole = Qt::UserRole + 1;

    explicit VLPublishFileUploadsController(VLPublishPanelSettings &settings, QObject *parent = nullptr);

    // The list was built anew.
    void reload();
    // Space in the table: flips the row's tick.
    void tableViewSpaceKeyPressed(int row);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    VLPublishPanelSettings &m_settings;
};
