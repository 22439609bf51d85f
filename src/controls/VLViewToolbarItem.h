#pragma once

#include "VLToolbarItem.h"

// An item showing a control, validated through the control's target: the target's validateToolbarItem
// when it has one, else its can-predicate for the action (`reloadFeed` asks `bool canReloadFeed()`), else
// enabled. Without any target the item is disabled. A button's click sends its action the same way.
class VLViewToolbarItem : public VLToolbarItem
{
    Q_OBJECT

public:
    VLViewToolbarItem(const QString &itemIdentifier, QWidget *view, QObject *parent);

    void validate() override;
    // Sends the control's current action, as its click does.
    void sendControlAction();

    // "can" and the action with its first letter in upper case.
    static QByteArray predicateNameForAction(const QByteArray &action);
};
