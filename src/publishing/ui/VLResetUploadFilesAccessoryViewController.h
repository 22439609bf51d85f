#pragma once

#include <QCheckBox>
#include <QPointer>
#include <QWidget>

// The check box the confirmation for uploading all of a feed's files again shows under its texts: when it
// is on, missing files are ignored.
class VLResetUploadFilesAccessoryViewController : public QWidget
{
    Q_OBJECT

public:
    explicit VLResetUploadFilesAccessoryViewController(QWidget *parent = nullptr);

    QCheckBox *missingFilesButton() const { return m_missingFilesButton; }
    void setMissingFilesButton(QCheckBox *button) { m_missingFilesButton = button; }
    bool ignoresMissingFiles() const;

private:
    QPointer<QCheckBox> m_missingFilesButton;
};
