#pragma once

#include "VLChannelListTableModel.h"

#include <QStringList>

#include <memory>

class VLXMLStylesheet;

// A feed's xml-stylesheet references as a table: one row per stylesheet, the columns "URL" (edited as
// text), "Error" (shows nothing itself), "type" and "media" (indexes, with their titles for display).
// Every edit goes through the stylesheet's undoable setter; the rows follow the feed's list and undo.
class VLStylesheetTableModel : public VLChannelListTableModel
{
    Q_OBJECT

public:
    explicit VLStylesheetTableModel(const std::shared_ptr<VLFeed> &feed, QObject *parent = nullptr);
    ~VLStylesheetTableModel() override;

    static const QStringList &keys();
    // The titles of the type column's choices, in type order.
    static QStringList typeTitles();
    static int columnForKey(const QString &key) { return int(keys().indexOf(key)); }

    std::shared_ptr<VLXMLStylesheet> stylesheetAtRow(int row) const;

    // Appends a new stylesheet without URL to the feed ("Add Stylesheet"); answers its row.
    int addStylesheet();
    // Removes it from the feed ("Remove Stylesheet").
    void removeStylesheet(const std::shared_ptr<VLXMLStylesheet> &stylesheet);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    QList<quint64> m_undoObservers;
};
