#pragma once

#include "VLToolbarItem.h"

// Items shown side by side as one: the group's view holds their controls, the customise dialog moves them
// together, and a text-only toolbar shows each member's menu form.
class VLToolbarItemGroup : public VLToolbarItem
{
    Q_OBJECT

public:
    VLToolbarItemGroup(const QString &itemIdentifier, QWidget *view, const QList<VLToolbarItem *> &subitems,
                       QObject *parent);

    QList<VLToolbarItem *> subitems() const { return m_subitems; }

    QList<QAction *> menuFormRepresentations() const override;
    void validate() override;

private:
    QList<VLToolbarItem *> m_subitems;
};
