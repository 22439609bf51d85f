/*
 * Tracks the selected template by index and runs its removal: commit the pending edit, ask on the
 * window, then hand the template to the remover callback. The list held here is not changed by the
 * removal itself; new content comes through setContent.
 */
#include "VLTemplatesPrefsArrayController.h"

#include "model/VLTemplate.h"
#include "platform/VLAlert.h"

std::shared_ptr<VLTemplate> VLTemplatesPrefsArrayController::selectedObject() const
{
    // QList::value answers a null pointer for an index out of range, including the initial -1.
    return m_content.value(m_selectionIndex);
}

bool VLTemplatesPrefsArrayController::canRemove() const
{
    const std::shared_ptr<VLTemplate> selected = selectedObject();
    return selected && !selected->isDefaultTemplate();
}

void VLTemplatesPrefsArrayController::remove()
{
    // A refused edit ends the removal before anything is asked.
    if (m_commitEditing && !m_commitEditing())
        return;
    const std::shared_ptr<VLTemplate> selected = selectedObject();
    if (!selected)
        return;
    const QString name = selected->name().isEmpty() ? tr("Untitled Template") : selected->name();
    const VLAlert alert(
        tr("Are you sure you want to remove the template \"%1\"?").arg(name),
        tr("The template will be removed and all feeds that use the template will be set to use "
           "the Default template instead. This cannot be undone."),
        {tr("Remove"), tr("Cancel")});
    // The answer may come after this controller is gone, hence the QPointer. Button 0 is "Remove",
    // the first in the list above.
    alert.beginSheetModalForWindow(m_window, [self = QPointer<VLTemplatesPrefsArrayController>(this)](
                                                 const VLAlert::Response &response) {
        if (!self || response.button != 0 || !self->m_remover)
            return;
        // The selection may have changed while the question was open, so it is read again and
        // checked with canRemove.
        if (const std::shared_ptr<VLTemplate> current = self->selectedObject(); current && self->canRemove())
            self->m_remover(current);
    });
}
