/*
 * Joins several items into one by passing menu form and validation requests on to the members.
 */
#include "VLToolbarItemGroup.h"

VLToolbarItemGroup::VLToolbarItemGroup(const QString &itemIdentifier, QWidget *view,
                                       const QList<VLToolbarItem *> &subitems, QObject *parent)
    : VLToolbarItem(itemIdentifier, parent), m_subitems(subitems)
{
    // The group owns its view and, as their parent, its members.
    setView(view);
    for (VLToolbarItem *subitem : subitems)
        subitem->setParent(this);
}

QList<QAction *> VLToolbarItemGroup::menuFormRepresentations() const
{
    QList<QAction *> representations;
    for (const VLToolbarItem *subitem : m_subitems)
        representations += subitem->menuFormRepresentations();
    return representations;
}

void VLToolbarItemGroup::validate()
{
    // The group's own enabled state is left alone; each member asks its own target.
    for (VLToolbarItem *subitem : m_subitems)
        subitem->validate();
}
