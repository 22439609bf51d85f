#pragma once

#include <QAbstractListModel>
#include <QList>

#include <memory>

class VLLibrary;
class VLServerDisplay;

// The rows of the Servers window's list: a header row before each non-empty section (publishing servers,
// ping services, blogs) and the section's records sorted by display name, ignoring case. Header rows
// cannot be selected.
class VLServerListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    inline static const QString ServersHeaderMarker = QStringLiteral("VLServerTableServersHeaderMarker");
    inline static const QString PingsHeaderMarker = QStringLiteral("VLServerTablePingsHeaderMarker");
    inline static const QString WeblogsHeaderMarker = QStringLiteral("VLServerTableWeblogsHeaderMarker");
    // The record's address line (QString), under the name.
    static constexpr int AddressRole = Qt::UserRole + 1;
    static constexpr int IsHeaderRole = Qt::UserRole + 2;

    // One row: a header marker, or a record.
    struct Row
    {
        QString headerMarker;
        std::shared_ptr<VLServerDisplay> record;
        bool isHeader() const { return !headerMarker.isEmpty(); }
    };

    // The rows for the library's lists, in order.
    static QList<Row> arrangedObjects(const VLLibrary &library);
    // The title a header row shows.
    static QString headerTitle(const QString &marker);

    explicit VLServerListModel(QObject *parent = nullptr);

    // Arranges the rows again.
    void reload(const VLLibrary *library);
    const QList<Row> &rows() const { return m_rows; }
    // The row of the record, or -1.
    int rowOfRecord(const VLServerDisplay *record) const;
    // The record of the row; none for a header or no row.
    std::shared_ptr<VLServerDisplay> recordAtRow(int row) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    QList<Row> m_rows;
};
