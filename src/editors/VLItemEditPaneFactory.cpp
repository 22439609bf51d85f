#include "VLItemEditPaneFactory.h"

#include "VLEnclosureEditController.h"
#include "VLItemEditController.h"
#include "VLiTunesItemEditController.h"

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
    case VLItemEditorMenuRules::Pane::ITunes: {
        auto *podcastPane = new VLiTunesItemEditController(editor);
        QPointer<VLiTunesItemEditController> guarded(podcastPane);
        editor.addCommitStep([guarded] { return !guarded || guarded->commitEditing(); });
        return podcastPane;
    }
    default:
        // The other extensions' panes are not built yet: the editor's commands for them stay disabled.
        return nullptr;
    }
}

} // namespace VLItemEditPaneFactory
