/*
 * Wraps an error table in a window whose visibility follows the list: the errors are kept in the
 * table alone, and showPanel calls the subclass's refreshErrors before it decides whether there is
 * anything to show.
 */
#include "VLErrorPanel.h"

#include "controls/VLErrorTableView.h"

#include <QVBoxLayout>

VLErrorPanel::VLErrorPanel(QWidget *parent)
    : QWidget(parent, Qt::Window), m_layout(new QVBoxLayout(this)), m_errorsTable(new VLErrorTableView(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_layout->addWidget(m_errorsTable);
    resize(560, 300);
}

const QList<VLError> &VLErrorPanel::errors() const
{
    return m_errorsTable->errors();
}

void VLErrorPanel::setErrors(const QList<VLError> &errors)
{
    m_errorsTable->setErrors(errors);
    if (errors.isEmpty())
        closePanel();
}

void VLErrorPanel::closePanel()
{
    hide();
}

void VLErrorPanel::showPanel()
{
    refreshErrors();
    if (errors().isEmpty())
        return;
    show();
    raise();
    activateWindow();
}
