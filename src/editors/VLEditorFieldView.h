#pragma once

#include <QPointer>
#include <QWidget>

class QLabel;

// One labelled row of the item editor: a title label in a column of a given width, the row's control beside
// it, and a separator line along the bottom.
class VLEditorFieldView : public QWidget
{
    Q_OBJECT

public:
    explicit VLEditorFieldView(QWidget *parent = nullptr);
    // A hidden row of the item editor titled as given around the control, sized to the control's own
    // height and laid out for any width.
    static VLEditorFieldView *itemRow(const QString &title, QWidget *control, QWidget *parent);

    QLabel *titleField() const { return m_titleField; }
    // Shows the label in the secondary text colour.
    void setTitleField(QLabel *titleField);
    QWidget *view() const { return m_view; }
    // A stretching control keeps ending 20 before the row's right edge.
    void setView(QWidget *view, bool stretches);
    bool viewStretches() const { return m_viewStretches; }

    int titleWidth() const { return m_titleWidth; }
    // Gives the label the width and puts the control 5 (plus the offset) to its right.
    void setTitleWidth(int titleWidth);
    int viewOffset() const { return m_viewOffset; }
    void setViewOffset(int viewOffset) { m_viewOffset = viewOffset; }
    bool drawFullWidthBorder() const { return m_drawFullWidthBorder; }
    void setDrawFullWidthBorder(bool drawFullWidthBorder);

    // The label's text width, rounded up, plus 6.
    int bestWidthForTitle() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void stretchView();

    QPointer<QLabel> m_titleField;
    QPointer<QWidget> m_view;
    bool m_viewStretches = false;
    int m_titleWidth = 0;
    int m_viewOffset = 0;
    bool m_drawFullWidthBorder = false;
};
