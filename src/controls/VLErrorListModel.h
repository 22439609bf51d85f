#pragma once

#include "platform/VLError.h"

#include <QAbstractTableModel>
#include <QList>

// The rows of an error list, one per error: its description, then its failure reason, as plain text.
class VLErrorListModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { ErrorDescription, ErrorReason, ColumnCount };

    // "ErrorDescription" and "ErrorReason": the columns' identifiers.
    static QString columnIdentifier(int column);

    using QAbstractTableModel::QAbstractTableModel;

    const QList<VLError> &errors() const { return m_errors; }
    // Replaces every row.
    void setErrors(const QList<VLError> &errors);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QList<VLError> m_errors;
};
