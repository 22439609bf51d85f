/*
 * Sends both kinds of edit through one private step, so a click and a finished text edit reach the
 * delegate alike; with no delegate set, nothing happens.
 */
#include "VLTemplateObjectController.h"

#include "VLTemplateObjectControllerDelegate.h"

VLTemplateObjectController::VLTemplateObjectController(QObject *parent) : QObject(parent) {}

void VLTemplateObjectController::changeValue()
{
    reportChange();
}

void VLTemplateObjectController::objectDidEndEditing()
{
    reportChange();
}

void VLTemplateObjectController::reportChange()
{
    if (!m_delegate)
        return;
    m_delegate->templateObjectControllerDidChangeTemplate(*this);
    m_delegate->templateObjectControllerValidateTemplate(*this);
}
