#pragma once

#include "VLAutoCompleteField.h"

#include <QMenu>
#include <QPointer>

class QMenu;
class QToolButton;

// A completing field with an action button inside its right end that pops up the field's menu under the
// button, shown pressed while the menu is up.
class VLActionTextField : public VLAutoCompleteField
{
    Q_OBJECT

public:
    explicit VLActionTextField(QWidget *parent = nullptr);

    QMenu *menu() const { return m_menu; }
    // Not owned.
    void setMenu(QMenu *menu);
    QToolButton *actionButton() const { return m_actionButton; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void popUpMenu();
    void menuDidClose();

    QToolButton *m_actionButton;
    QPointer<QMenu> m_menu;
};
