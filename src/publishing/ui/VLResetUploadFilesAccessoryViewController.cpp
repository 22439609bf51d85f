/*
 * Puts one check box into a widget without margins of its own, and reports whether it is ticked.
 */
#include "VLResetUploadFilesAccessoryViewController.h"

#include <QCheckBox>
#include <QVBoxLayout>

VLResetUploadFilesAccessoryViewController::VLResetUploadFilesAccessoryViewController(QWidget *parent)
    : QWidget(parent), m_missingFilesButton(new QCheckBox(tr("Ignore missing files"), this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_missingFilesButton);
}

bool VLResetUploadFilesAccessoryViewController::ignoresMissingFiles() const
{
    // The guarded pointer turns null once the check box is deleted, and the answer is then false.
    return m_missingFilesButton && m_missingFilesButton->isChecked();
}
