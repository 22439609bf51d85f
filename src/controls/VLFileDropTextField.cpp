/*
 * Sorts drags by whether they carry paths of local files. With paths, the delegate decides on
 * entering and again on each move, and takes the paths at the drop; without, the event goes to the
 * base field. A field that has no delegate refuses files.
 */
#include "VLFileDropTextField.h"

#include "VLFileDropTextFieldDelegate.h"

#include <QDragEnterEvent>
#include <QMimeData>

VLFileDropTextField::VLFileDropTextField(QWidget *parent)
    : VLActionTextField(parent)
{
    setAcceptDrops(true);
}

void VLFileDropTextField::setFileDropDelegate(VLFileDropTextFieldDelegate *delegate)
{
    m_fileDropDelegate = delegate;
    setCompletionDelegate(delegate);
}

QStringList VLFileDropTextField::filePathsOfDrag(const QMimeData *mimeData)
{
    QStringList paths;
    if (!mimeData || !mimeData->hasUrls())
        return paths;
    // Addresses are judged one by one: a drag of one local file and one web address yields the
    // file alone.
    for (const QUrl &url : mimeData->urls()) {
        // Only files of this machine: a drag from a remote share or a web page names no file we can read.
        if (url.isLocalFile() && url.host().isEmpty())
            paths.append(url.toLocalFile());
    }
    return paths;
}

bool VLFileDropTextField::acceptsFileDrag(const QStringList &paths)
{
    if (!m_fileDropDelegate)
        return false;
    return m_fileDropDelegate->fileDropFieldShouldAcceptFiles(this, paths).value_or(false);
}

bool VLFileDropTextField::answerFileDrag(QDragMoveEvent *event)
{
    const QStringList paths = filePathsOfDrag(event->mimeData());
    if (paths.isEmpty())
        return false;
    if (acceptsFileDrag(paths)) {
        // Copy is set whatever the source proposed, so that it does not take the drop for a move
        // and delete its files.
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
    // True for a refused drag too: it has been answered, and the base must not offer to insert it
    // as text.
    return true;
}

void VLFileDropTextField::dragEnterEvent(QDragEnterEvent *event)
{
    if (!answerFileDrag(event))
        VLActionTextField::dragEnterEvent(event);
}

void VLFileDropTextField::dragMoveEvent(QDragMoveEvent *event)
{
    if (!answerFileDrag(event))
        VLActionTextField::dragMoveEvent(event);
}

void VLFileDropTextField::dropEvent(QDropEvent *event)
{
    const QStringList paths = filePathsOfDrag(event->mimeData());
    if (paths.isEmpty()) {
        VLActionTextField::dropEvent(event);
        return;
    }
    // The earlier question is not put again here; this answer alone settles whether the drop
    // succeeds.
    if (m_fileDropDelegate && m_fileDropDelegate->fileDropFieldDidAcceptFiles(this, paths)) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}
