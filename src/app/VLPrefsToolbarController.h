#pragma once

#include "controls/VLToolbarController.h"

#include <QIcon>

class QActionGroup;

// The preferences window's toolbar: one checkable item per pane, one of them selected, in a fixed
// arrangement the user cannot change. An item sends its action to the preferences controller. The images are
// named like the panes; General and Advanced take the desktop theme's preferences icons when it has them.
class VLPrefsToolbarController : public VLToolbarController
{
    Q_OBJECT

public:
    explicit VLPrefsToolbarController(QObject *parent = nullptr);
    ~VLPrefsToolbarController() override;

    QStringList defaultItemIdentifiers() const override { return itemIdentifiersArray(); }
    QStringList selectableItemIdentifiers() const { return itemIdentifiersArray(); }

    QString selectedItemIdentifier() const;
    void setSelectedItemIdentifier(const QString &itemIdentifier);

private:
    void createToolbar();
    VLToolbarItem *createItemWithIdentifier(const QString &identifier, const QIcon &image,
                                            const QString &label, const QString &toolTip,
                                            const QByteArray &action);

    QActionGroup *m_selection;
};
