#pragma once

#include <QString>
#include <QStringList>

class QWidget;

// The rows a pane of the item editor adds to the editor's row stack, by identifier, in order. The item
// template's view settings decide which of them show.
class VLItemEditPaneRows
{
public:
    virtual ~VLItemEditPaneRows() = default;
    virtual QStringList itemIdentifiers() const = 0;
    virtual QWidget *itemViewForIdentifier(const QString &identifier) const = 0;
};
