#pragma once

#include "VLFeedInfoViewController.h"

class VLPathControl;

// The settings view's General pane. It shares its remembered section states with the Editor pane. Its
// Feed section shows where the feed file lies; a double click on a folder or the file shows it in the file
// manager.
class VLGeneralSettingsInfoViewController : public VLFeedInfoViewController
{
    Q_OBJECT

public:
    explicit VLGeneralSettingsInfoViewController(QWidget *parent = nullptr);

    QString displayName() const override;
    QIcon iconImage() const override;
    QIcon bulletImage() const override;

    VLPathControl *pathControl() const { return m_pathControl; }
    // The file manager shows the item selected in its parent folder.
    void pathClicked(const QString &path);

protected:
    void selectedFeedDidChange() override;

private:
    QWidget *makeFeedView();

    VLPathControl *m_pathControl = nullptr;
};
