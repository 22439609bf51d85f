#include "VLItemEditPaneFactory.h"

#include "VLEnclosureEditController.h"
#include "VLItemEditController.h"

namespace VLItemEditPaneFactory {

QObject *makePane(VLItemEditorMenuRules::Pane pane, VLItemEditController &editor)
{
    switch (pane) {
    case VLItemEditorMenuRules::Pane::Enclosure: {
        auto *enclosurePane = new VLEnclosureEditController(editor.item(), editor);
        QPointer<VLEnclosureEditController> guarded(enclosurePane);
        editor.addCommitStep([guarded] { return !guarded || guarded->commitEditing(); });
        editor.setMediaFileSaveStep([guarded] {
            return guarded ? VLItemEditController::SaveResult(guarded->saveMediaFile()) : VLItemEditController::Saved;
        });
        return enclosurePane;
    }
    default:
        // The other extensions' panes are not built yet: the editor's commands for them stay disabled.
        return nullptr;
    }
}

} // namespace VLItemEditPaneFactory
