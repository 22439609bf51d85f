/*
 * Answers two questions about a command, given its action name: whether it may run, and which pane
 * carries it out. Both work from the same name lists, so the Sparkle, artwork and thumbnail
 * commands are checked against the pane they are forwarded to. Nothing is stored between calls;
 * the editor's state comes in as a plain struct.
 */
#include "VLItemEditorMenuRules.h"

#include <QCoreApplication>


namespace VLItemEditorMenuRules {

namespace {

// The editor's own fetch commands hand on to the enclosure pane's and need what they need.
const char *const FetchActions[] = {"fetchAttributesFromFile", "fetchAttributesFromWeb",
                                    "fetchEnclosureAttributesFromFile", "fetchEnclosureAttributesFromWeb"};
// These names are also in the forwarding table below, where the pane's own action names differ. A
// command renamed here has to be renamed there as well.
const char *const EnclosureUploadActions[] = {"editEnclosureUploadSettings", "removeEnclosureUpload"};
const char *const SparkleActions[] = {"generateDSASignatureForFile", "generateDSASignatureForEnclosureUpload",
                                      "generateEdDSASignatureForFile", "generateEdDSASignatureForEnclosureUpload",
                                      "chooseReleaseNotesFileToUpload"};
const char *const ArtworkActions[] = {"insertFeedITunesImageURLIntoArtwork", "insertFeedImageURLIntoArtwork",
                                      "insertMediaThumbnailURLIntoArtwork", "uploadImageForArtwork",
                                      "editUploadSettingsForArtwork"};
const char *const ThumbnailActions[] = {"insertItemITunesImageIntoThumbnail", "insertFeedITunesImageIntoThumbnail",
                                        "insertFeedImageIntoThumbnail", "chooseThumbnailImageFile",
                                        "editThumbnailUploadSettings"};

// The array is taken by reference so that its length is deduced, and a list can grow without a
// count to update. The comparison is by content and is case-sensitive.
template <std::size_t N> bool actionIsIn(const QByteArray &action, const char *const (&actions)[N])
{
    for (const char *candidate : actions) {
        if (action == candidate)
            return true;
    }
    return false;
}

} // namespace

Validation validateAction(const QByteArray &action, const State &state,
                          const std::function<bool(Pane)> &paneAllows)
{
    if (action == "revertDocumentToSaved")
        return {state.itemEdited, {}};
    if (action == "chooseTextFormat")
        return {!state.podcastSummaryShown, {}};
    // This command stays enabled in both states; only its title changes.
    if (action == "toggleGUIDEditable")
        return {true, guidCommandTitle(state.guidEditable, state.originalPublished)};
    // The enclosure pane is not asked here: a URL is enough, whichever of the two names for the
    // command comes in.
    if (actionIsIn(action, FetchActions))
        return {state.enclosureHasURL, {}};
    if (actionIsIn(action, EnclosureUploadActions))
        return {state.hasEnclosureUpload, {}};
    // The state is tested first, so the callback is not run for a feed without the extension.
    if (actionIsIn(action, SparkleActions))
        return {state.usesSparkle && paneAllows(Pane::Sparkle), {}};
    if (actionIsIn(action, ArtworkActions))
        return {state.usesITunes && paneAllows(Pane::ITunes), {}};
    if (actionIsIn(action, ThumbnailActions))
        return {state.usesMedia && paneAllows(Pane::Media), {}};
    // A default Validation is enabled and keeps the title, so an action that no rule names, such
    // as uploadEnclosureFile, stays available.
    return {};
}

// The context and source texts are the keys for the translation lookup; changing either loses the
// existing translations.
QString guidCommandTitle(bool guidEditable, bool originalPublished)
{
    // Being editable wins over being published: with both true the title is "Make Uneditable".
    if (guidEditable)
        return QCoreApplication::translate("VLItemEditController", "Make Uneditable");
    if (originalPublished)
        return QCoreApplication::translate("VLItemEditController", "Make Editable…");
    return QCoreApplication::translate("VLItemEditController", "Make Editable");
}

std::optional<Forwarding> forwardingForAction(const QByteArray &action)
{
    // The enclosure pane uses shorter names for most of its actions, hence a table:
    // removeEnclosureUpload becomes removeUpload, while uploadEnclosureFile stays the same. The
    // editor's own fetchAttributesFromWeb is not a key here and gives no forwarding.
    static const struct
    {
        const char *action;
        const char *paneAction;
    } enclosureForwards[] = {{"editEnclosureUploadSettings", "editUploadSettings"},
                             {"removeEnclosureUpload", "removeUpload"},
                             {"uploadEnclosureFile", "uploadEnclosureFile"},
                             {"fetchEnclosureAttributesFromWeb", "fetchAttributesFromWeb"},
                             {"fetchEnclosureAttributesFromFile", "fetchAttributesFromFile"}};
    for (const auto &forward : enclosureForwards) {
        if (action == forward.action)
            return Forwarding{Pane::Enclosure, forward.paneAction};
    }
    // These panes use the editor's action names unchanged, so a name added to one of the three
    // lists is both validated and forwarded.
    if (actionIsIn(action, SparkleActions))
        return Forwarding{Pane::Sparkle, action};
    if (actionIsIn(action, ArtworkActions))
        return Forwarding{Pane::ITunes, action};
    if (actionIsIn(action, ThumbnailActions))
        return Forwarding{Pane::Media, action};
    return std::nullopt;
}

} // namespace VLItemEditorMenuRules
