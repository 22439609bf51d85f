/*
 * Connects the description text view to the item editor: it filters the view's events, turns edits
 * into draft autosaves and puts uploaded files into the text. Key and mouse events pass through a
 * watcher object to descriptionViewEvent, which answers true when it has dealt with the event
 * itself. A dropped or chosen file goes through uploadDescriptionFile, which shows a settings
 * sheet, then a progress sheet, and ends in descriptionFileUploadPanelDidEnd, where the tag or
 * text is inserted. Both sheets answer later through callbacks, so the editor and the view are
 * checked again at each stage.
 */
#include "VLItemEditController.h"

#include "VLDescriptionUpload.h"

#include "editing/VLHTMLElementSelection.h"
#include "editing/ui/VLHTMLTextView.h"
#include "model/VLFeed.h"
#include "model/VLFeedAttributes.h"
#include "model/VLFileManager.h"
#include "platform/VLUniformType.h"
#include "publishing/VLFileUpload.h"
#include "publishing/ui/VLFileUploadSettingsPanel.h"
#include "publishing/ui/VLUploadProgressPanel.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>

namespace {

// Hands the events of the description view to the editor before the view sees them.
class ItemDescriptionEventWatcher : public QObject
{
public:
    ItemDescriptionEventWatcher(QObject *parent, std::function<bool(QObject *, QEvent *)> handler)
        : QObject(parent), m_handler(std::move(handler))
    {
    }

protected:
    // True stops the event here; false lets it go on to the watched object.
    bool eventFilter(QObject *watched, QEvent *event) override { return m_handler(watched, event); }

private:
    std::function<bool(QObject *, QEvent *)> m_handler;
};

// The dropped file names, when the drop offers only local files.
QStringList droppedFilePaths(const QMimeData *data)
{
    QStringList paths;
    if (!data || !data->hasUrls())
        return paths;
    for (const QUrl &url : data->urls()) {
        // One address that is not a local file rejects the whole drop, so a mix of a file and a
        // web link gives an empty list, not a partial one.
        if (!url.isLocalFile())
            return {};
        paths.append(url.toLocalFile());
    }
    return paths;
}

// The character under a point of the view's viewport: the caret goes to the nearer edge of a character.
qsizetype characterAtPoint(const VLHTMLTextView &view, const QPoint &point)
{
    const QTextCursor cursor = view.cursorForPosition(point);
    const qsizetype position = cursor.position();
    // The caret may stand after the character that was hit. With the caret at position 5 drawn at
    // x 40, a click at x 37 is on the character before it, so the answer is 4; a click at x 42
    // gives 5.
    if (position > 0 && point.x() < view.cursorRect(cursor).x())
        return position - 1;
    return position;
}

} // namespace

void VLItemEditController::watchDescriptionView()
{
    // The watcher is a child of the view and goes away with it.
    auto *watcher = new ItemDescriptionEventWatcher(m_descriptionView, [this](QObject *, QEvent *event) {
        return descriptionViewEvent(event);
    });
    m_descriptionView->installEventFilter(watcher);
    // A scroll area receives mouse events on its viewport and key events on itself, so the filter
    // is needed on both.
    m_descriptionView->viewport()->installEventFilter(watcher);
    connect(m_descriptionView, &VLTextView::plainTextChanged, this, [this] { textDidChange(); });
}

bool VLItemEditController::descriptionViewEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress: {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() != Qt::Key_Backtab)
            return false;
        // Shift-Tab leaves the text for the previous field instead of typing anything.
        for (QWidget *previous = m_descriptionView->previousInFocusChain(); previous && previous != m_descriptionView;
             previous = previous->previousInFocusChain()) {
            if ((previous->focusPolicy() & Qt::TabFocus) && previous->isVisibleTo(m_window) && previous->isEnabled()) {
                previous->setFocus(Qt::BacktabFocusReason);
                break;
            }
        }
        // The key is swallowed even when no earlier field can take the focus, so the view does not
        // act on it.
        return true;
    }
    case QEvent::MouseButtonDblClick: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // sendEvent below brings the same event back through this filter. The flag lets that
        // second pass reach the view; without it the call would recurse without end.
        if (m_forwardingDoubleClick || mouse->button() != Qt::LeftButton)
            return false;
        // The view makes its own selection first; a tag or element then replaces it.
        const qsizetype position = characterAtPoint(*m_descriptionView, mouse->position().toPoint());
        m_forwardingDoubleClick = true;
        QCoreApplication::sendEvent(m_descriptionView->viewport(), event);
        m_forwardingDoubleClick = false;
        selectElementAtDoubleClick(m_descriptionView, position);
        return true;
    }
    default:
        return false;
    }
}

void VLItemEditController::textDidChange()
{
    // setDescriptionViewText raises this flag while it replaces the text itself, so loading or
    // converting a description does not count as typing.
    if (m_settingDescriptionText)
        return;
    if (pendingDraftWriteCount() == 0) {
        setSaveAsDraft(true);
        startAutosaveTimer();
    }
}

bool VLItemEditController::selectElementAtDoubleClick(VLHTMLTextView *textView, qsizetype position)
{
    // Positions refer to the plain text of the view, which is the source with its tags, so the
    // range can be used directly as cursor positions.
    const std::optional<VLHTMLElementSelection::Range> range =
        VLHTMLElementSelection::rangeForDoubleClickAt(textView->toPlainText(), position);
    if (!range)
        return false;
    QTextCursor cursor = textView->textCursor();
    // The first call sets the anchor and the second moves the caret away from it: a range at 3
    // with length 5 selects from 3 to 8.
    cursor.setPosition(int(range->location));
    cursor.setPosition(int(range->location + range->length), QTextCursor::KeepAnchor);
    textView->setTextCursor(cursor);
    return true;
}

bool VLItemEditController::textViewShouldCheckSpellingAt(VLHTMLTextView *textView, qsizetype position)
{
    // Tag names and attributes are not prose, so positions inside a tag are left out of the
    // spelling check.
    return !textView->isInsideTag(position);
}

bool VLItemEditController::textViewShouldPerformDragOperation(VLHTMLTextView *, const QMimeData *data)
{
    const QStringList paths = droppedFilePaths(data);
    // Answers false for exactly one local file that is not a directory. Two files, a folder, or a
    // drop with a web link in it, for which the path list is empty, answer true.
    return !(paths.size() == 1 && !VLFileManager::isDirectoryAtPath(paths.first()));
}

std::optional<bool> VLItemEditController::textViewPerformDragOperation(VLHTMLTextView *textView,
                                                                       const QMimeData *data)
{
    const QStringList paths = droppedFilePaths(data);
    // Just the first path is uploaded. The answer is true even when there was no path to upload.
    if (!paths.isEmpty())
        uploadDescriptionFile(paths.first(), textView);
    return true;
}

void VLItemEditController::textViewDidChooseFileToUpload(VLHTMLTextView *textView, const QString &path)
{
    uploadDescriptionFile(path, textView);
}

VLFileUploadSettingsPanel *VLItemEditController::uploadSettingsPanel() const
{
    return m_uploadSettingsPanel;
}

VLUploadProgressPanel *VLItemEditController::uploadProgressPanel() const
{
    return m_uploadProgressPanel;
}

void VLItemEditController::uploadDescriptionFile(const QString &path, VLHTMLTextView *textView)
{
    const std::shared_ptr<VLFeed> itemFeed = feed();
    // The upload is set up from the feed's attributes, so an item without a feed has nothing to
    // upload with.
    if (!itemFeed || !itemFeed->feedAttributes())
        return;
    const std::shared_ptr<VLFileUpload> upload =
        VLDescriptionUpload::fileUploadForPath(path, *itemFeed->feedAttributes());
    // Both panels are made at the first upload and kept for later ones. The progress panel must
    // exist before the settings sheet opens, because the sheet's callback uses it without another
    // check.
    if (!m_uploadSettingsPanel)
        m_uploadSettingsPanel = new VLFileUploadSettingsPanel(window());
    if (!m_uploadProgressPanel)
        m_uploadProgressPanel = new VLUploadProgressPanel(window());
    const QPointer<VLItemEditController> editor(this);
    const QPointer<VLHTMLTextView> view(textView);
    m_uploadSettingsPanel->showSheetForUpload(upload, {}, window(), [editor, view](int returnCode) {
        // Code 1 is the answer that continues; any other ends the upload here. The upload is taken
        // from the panel again, not from the one passed in, so the panel decides what is sent.
        if (!editor || returnCode != 1 || !editor->m_uploadSettingsPanel->fileUpload())
            return;
        editor->m_uploadProgressPanel->showSheetForFileUpload(
            editor->m_uploadSettingsPanel->fileUpload(), editor->window(), [editor, view](int uploadCode) {
                if (editor && view)
                    editor->descriptionFileUploadPanelDidEnd(uploadCode, view);
            });
    });
}

void VLItemEditController::descriptionFileUploadPanelDidEnd(int returnCode, VLHTMLTextView *textView)
{
    if (returnCode != 1 || !m_uploadProgressPanel || !m_uploadProgressPanel->fileUpload() || !textView)
        return;
    // Address, path and name are read from the upload the progress panel holds after the transfer.
    const VLFileUpload &upload = *m_uploadProgressPanel->fileUpload();
    VLDescriptionUpload::UploadedFile file;
    file.address = upload.fileURLOnServer();
    file.localPath = upload.localFilename();
    file.displayName = upload.displayName();
    // The kind of file is judged from the local copy, and the image size below is read from that
    // copy too, so neither step needs the server.
    file.isImage = VLUniformType::fileConformsToType(file.localPath, VLUniformType::Image);
    file.isHTML = VLUniformType::fileConformsToType(file.localPath, VLUniformType::HTML);
    if (file.isImage)
        file.imageSize = VLDescriptionUpload::imageSizeOfFile(file.localPath);
    const std::shared_ptr<VLFeed> itemFeed = feed();
    // Passes on whether the view is empty at this moment, after the upload, since the text may
    // have changed while the sheets were up.
    const VLDescriptionUpload::Insertion insertion = VLDescriptionUpload::insertionForUploadedFile(
        file, itemFeed && itemFeed->useSparkleExtension(), textView->toPlainText().isEmpty());
    // The insertion carries either plain text or a tag; the tag is used when no plain text is set.
    if (insertion.plainText)
        textView->insertPlainText(*insertion.plainText);
    else
        textView->insertTag(insertion.tag);
}
