#include "VLSheetDialog.h"

#include <utility>

VLSheetDialog::VLSheetDialog(QWidget *parent) : QDialog(parent)
{
    setWindowModality(Qt::WindowModal);
}

void VLSheetDialog::beginSheet(QWidget *parentWindow, CompletionHandler handler)
{
    m_handler = std::move(handler);
    m_parentWindow = parentWindow;
    m_ownerBeforeSheet = parentWidget();
    if (parentWindow && parentWidget() != parentWindow)
        setParent(parentWindow, Qt::Sheet | Qt::Dialog);
    open();
}

void VLSheetDialog::endSheet(int response)
{
    m_parentWindow = nullptr;
    done(response);
    // A shared sheet goes back to its owner, so that it outlives the window it was shown on.
    if (parentWidget() != m_ownerBeforeSheet)
        setParent(m_ownerBeforeSheet, windowFlags());
    if (CompletionHandler handler = std::exchange(m_handler, nullptr))
        handler(response);
}

void VLSheetDialog::reject()
{
    endSheet(0);
}
