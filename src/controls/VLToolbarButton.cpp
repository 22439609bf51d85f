/*
 * Makes the button's icon from its template image name and its own palette, at construction and
 * after each palette change.
 */
#include "VLToolbarButton.h"

#include "VLTemplateIcon.h"

#include <QEvent>

VLToolbarButton::VLToolbarButton(const QString &templateImageName, QWidget *parent)
    : QToolButton(parent), m_templateImageName(templateImageName)
{
    setIconSize(QSize(VLTemplateIcon::ToolbarImageSize, VLTemplateIcon::ToolbarImageSize));
    setAutoRaise(true);
    setIcon(VLTemplateIcon::icon(m_templateImageName, *this));
}

void VLToolbarButton::changeEvent(QEvent *event)
{
    QToolButton::changeEvent(event);
    // The icon was made for the old palette.
    if (event->type() == QEvent::PaletteChange)
        setIcon(VLTemplateIcon::icon(m_templateImageName, *this));
}
