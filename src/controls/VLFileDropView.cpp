/*
 * Checks dragged local files when they enter and once more when they are dropped, then hands them
 * to the delegate. Both events share one check, which looks at the number of files first and at
 * the delegate's opinion second.
 */
#include "VLFileDropView.h"

#include "VLImageLoading.h"

#include <QDragEnterEvent>
#include <QMimeData>

VLFileDropView::VLFileDropView(QWidget *parent) : QWidget(parent)
{
    setAcceptDrops(true);
}

bool VLFileDropView::acceptsFiles(const QStringList &files, bool allowsMultipleFiles,
                                  std::optional<bool> delegateAnswer)
{
    if (files.isEmpty() || (files.size() > 1 && !allowsMultipleFiles))
        return false;
    // With several files not allowed, two files have failed before this point whatever the
    // delegate said; one file without an opinion passes.
    return delegateAnswer.value_or(true);
}

bool VLFileDropView::acceptsDrag(const QMimeData *data)
{
    const QStringList files = data ? VLImageLoading::filePathsFromMimeData(*data) : QStringList();
    std::optional<bool> answer;
    // An empty list is refused in any case, so the delegate is not bothered with it.
    if (m_delegate && !files.isEmpty())
        answer = m_delegate->fileDropViewShouldAcceptFiles(this, files);
    return acceptsFiles(files, m_allowsMultipleFiles, answer);
}

void VLFileDropView::dragEnterEvent(QDragEnterEvent *event)
{
    if (!acceptsDrag(event->mimeData())) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void VLFileDropView::dropEvent(QDropEvent *event)
{
    const QStringList files =
        event->mimeData() ? VLImageLoading::filePathsFromMimeData(*event->mimeData()) : QStringList();
    // The order matters: the delegate receives the files only after the check has passed, and its
    // false still turns the drop down.
    if (!acceptsDrag(event->mimeData()) || !m_delegate ||
        !m_delegate->fileDropViewDidAcceptFiles(this, files)) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
}
