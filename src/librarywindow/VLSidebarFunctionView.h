#pragma once

#include <QWidget>

class QHBoxLayout;

// The bar of buttons under the sidebar's outline. It draws a separator line along its top edge only while
// the outline's rows run on beneath it.
class VLSidebarFunctionView : public QWidget
{
    Q_OBJECT

public:
    explicit VLSidebarFunctionView(QWidget *parent = nullptr);

    bool drawBorder() const { return m_drawBorder; }
    // Redraws only when the value changes.
    void setDrawBorder(bool drawBorder);

    // Puts the button at the bar's left end.
    void addButton(QWidget *button);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QHBoxLayout *m_layout;
    bool m_drawBorder = false;
};
