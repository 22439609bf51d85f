#pragma once

#include <QList>

class VLDisclosureItemView;
class VLDisclosureView;

// Hands a section stack the sections to show, in display order. The data source makes and keeps the sections;
// it may give a different subset on every reload (a search, one section only).
class VLDisclosureViewDataSource
{
public:
    virtual ~VLDisclosureViewDataSource() = default;
    virtual QList<VLDisclosureItemView *> visibleItemViewsForDisclosureView(VLDisclosureView *disclosureView) = 0;
};
