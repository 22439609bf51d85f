#pragma once

#include "controls/VLInfoHeaderView.h"

#include <QIcon>
#include <QString>

class QCheckBox;
class QLabel;

// The header above a template pane: the pane's icon, then either the title "<pane> Fields" or, for a pane
// whose extension can be switched, the check box "Use <pane> Extensions" in its place.
class VLTemplateHeaderView : public VLInfoHeaderView
{
    Q_OBJECT

public:
    explicit VLTemplateHeaderView(QWidget *parent = nullptr);

    const QString &displayName() const { return m_displayName; }
    void setDisplayName(const QString &displayName);
    const QIcon &iconImage() const { return m_iconImage; }
    void setIconImage(const QIcon &iconImage);
    bool canEnableSelectedExtension() const { return m_canEnableSelectedExtension; }
    // Shows the check box and hides the title, or the reverse.
    void setCanEnableSelectedExtension(bool canEnable);
    bool isUsingSelectedExtension() const;
    void setIsUsingSelectedExtension(bool isUsing);

    QLabel *iconView() const { return m_iconView; }
    QCheckBox *checkbox() const;

signals:
    // The user turned the check box on or off.
    void isUsingSelectedExtensionToggled(bool isUsing);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutFields();

    QString m_displayName;
    QIcon m_iconImage;
    bool m_canEnableSelectedExtension = false;
    QLabel *m_iconView;
};
