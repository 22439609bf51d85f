#pragma once

#include "VLFeedInfoViewController.h"

class QCheckBox;
class QComboBox;

// The settings view's Editor pane: the text format new item descriptions are written in and the warnings
// the item editor gives for empty fields. A feed that follows the user's default format shows a change of
// that default at once.
class VLEditorSettingsInfoViewController : public VLFeedInfoViewController
{
    Q_OBJECT

public:
    explicit VLEditorSettingsInfoViewController(QWidget *parent = nullptr);
    ~VLEditorSettingsInfoViewController() override;

    QString displayName() const override;
    QIcon iconImage() const override;
    QIcon bulletImage() const override;

    // In format order: HTML, Plain Text, Markdown.
    QComboBox *formatPopup() const { return m_formatPopup; }

protected:
    void selectedFeedDidChange() override;

private:
    QWidget *makeEditingView();
    QWidget *makeWarningsView();
    void updateFields();

    QComboBox *m_formatPopup = nullptr;
    QCheckBox *m_titleWarningBox = nullptr;
    QCheckBox *m_linkWarningBox = nullptr;
    QCheckBox *m_descriptionWarningBox = nullptr;
    VLNotificationCenter::Token m_defaultsObserver;
};
