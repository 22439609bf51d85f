#pragma once

#include "VLActionTextField.h"

class QMimeData;
class VLFileDropTextFieldDelegate;

// An action field that takes files dragged onto it and hands their paths to its delegate. Drags without
// files drop their text as in any field.
class VLFileDropTextField : public VLActionTextField
{
    Q_OBJECT

public:
    explicit VLFileDropTextField(QWidget *parent = nullptr);

    VLFileDropTextFieldDelegate *fileDropDelegate() const { return m_fileDropDelegate; }
    // Not owned; also the field's completion delegate.
    void setFileDropDelegate(VLFileDropTextFieldDelegate *delegate);

    // The local files a drag carries; a remote or non-file address is none.
    static QStringList filePathsOfDrag(const QMimeData *mimeData);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    bool acceptsFileDrag(const QStringList &paths);
    // Accepts or refuses a drag of files; false for a drag without files, which the base handles.
    bool answerFileDrag(QDragMoveEvent *event);

    VLFileDropTextFieldDelegate *m_fileDropDelegate = nullptr;
};
