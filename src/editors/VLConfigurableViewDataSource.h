#pragma once

#include <QStringList>

class QWidget;
class VLConfigurableView;

// Hands the item editor's row stack its rows: which identifiers show, in order, and the row of each.
class VLConfigurableViewDataSource
{
public:
    virtual ~VLConfigurableViewDataSource() = default;
    virtual QStringList configurableViewVisibleViewIdentifiers(VLConfigurableView *configurableView) = 0;
    // The row of the identifier; null for one it does not know.
    virtual QWidget *configurableViewViewForIdentifier(VLConfigurableView *configurableView,
                                                       const QString &identifier) = 0;
};
