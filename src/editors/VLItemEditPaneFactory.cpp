/*
 * Maps a pane kind to a new controller built on the editor's current item. The enclosure pane
 * differs from the rest: it also hooks a commit step and a media file save step into the editor.
 */
#include "VLItemEditPaneFactory.h"

#include "VLDublinCoreItemEditController.h"
#include "VLEnclosureEditController.h"
#include "VLItemEditController.h"
#include "VLMediaItemEditController.h"
#include "VLSparkleItemEditController.h"
#include "VLWordPressItemEditController.h"
#include "VLiTunesItemEditController.h"

namespace VLItemEditPaneFactory {

QObject *makePane(VLItemEditorMenuRules::Pane pane, VLItemEditController &editor)
{
    using Pane = VLItemEditorMenuRules::Pane;
    switch (pane) {
    case Pane::Enclosure: {
        auto *enclosurePane = new VLEnclosureEditController(editor.item(), editor);
        QPointer<VLEnclosureEditController> guarded(enclosurePane);
        // The step can outlive the pane. A pane that is gone has nothing left to commit and counts
        // as success, so it does not block the editor's commit; the save step below answers Saved
        // for the same reason.
        editor.addCommitStep([guarded] { return !guarded || guarded->commitEditing(); });
        editor.setMediaFileSaveStep([guarded] {
            return guarded ? VLItemEditController::SaveResult(guarded->saveMediaFile()) : VLItemEditController::Saved;
        });
        return enclosurePane;
    }
    // The editor commits these itself, in pane order.
    case Pane::ITunes:
        return new VLiTunesItemEditController(editor.item(), editor);
    case Pane::Sparkle:
        return new VLSparkleItemEditController(editor.item(), editor);
    case Pane::DublinCore:
        return new VLDublinCoreItemEditController(editor.item(), editor);
    case Pane::Media:
        return new VLMediaItemEditController(editor.item(), editor);
    case Pane::WordPress:
        return new VLWordPressItemEditController(editor.item(), editor);
    }
    // Each named pane returns above. The switch has no default, so compilers can warn when a new
    // pane is added without a case.
    return nullptr;
}

} // namespace VLItemEditPaneFactory
