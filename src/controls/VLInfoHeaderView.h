#pragma once

#include <QWidget>

class QAbstractButton;
class QLabel;

// The header strip of a settings pane: its title and the check box that turns the pane's extension on,
// placed by the pane, over the window colour with a separator line along the bottom.
class VLInfoHeaderView : public QWidget
{
    Q_OBJECT

public:
    explicit VLInfoHeaderView(QWidget *parent = nullptr);

    QLabel *titleField() const { return m_titleField; }
    void setTitleField(QLabel *titleField) { m_titleField = titleField; }
    QAbstractButton *extensionCheckbox() const { return m_extensionCheckbox; }
    void setExtensionCheckbox(QAbstractButton *checkbox) { m_extensionCheckbox = checkbox; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *m_titleField = nullptr;
    QAbstractButton *m_extensionCheckbox = nullptr;
};
