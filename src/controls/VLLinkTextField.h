#pragma once

#include <QPointer>
#include <QWidget>

class QMenu;
class VLLinkTextFieldDelegate;

// A one-line label that shows a link: underlined while the pointer is over its text, a pointing hand
// there, a click on the text sends activated(), and it can be dragged out as a URL or copied and opened
// from its menu when its delegate supplies the URL.
class VLLinkTextField : public QWidget
{
    Q_OBJECT

public:
    explicit VLLinkTextField(QWidget *parent = nullptr);

    const QString &stringValue() const { return m_stringValue; }
    void setStringValue(const QString &value);
    void setDelegate(VLLinkTextFieldDelegate *delegate) { m_delegate = delegate; }
    // The small control size draws the underline lower.
    void setSmallControlSize(bool small);

    bool isMouseInside() const { return m_mouseInside; }
    // The text's own frame from the origin; hit tests use it, not the bounds.
    QRect textFrame() const;
    // The menu the field shows; none unless the delegate supplies URLs. The caller owns it.
    QMenu *makeMenu();
    void copyLink();
    void openLink();

    // Width min(text + 10, 400) and height text + 4.
    static QSize dragImageSize(const QSizeF &textSize);
    QImage dragImage(const QUrl &url) const;
    // The underline's height in a frame of the given height, from the top.
    qreal underlineY(const QRectF &frame) const;

    QSize sizeHint() const override;

signals:
    void activated();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void setMouseInside(bool inside);
    QUrl externalURL() const;
    void startDrag(const QUrl &url);

    QString m_stringValue;
    VLLinkTextFieldDelegate *m_delegate = nullptr;
    bool m_small = false;
    bool m_mouseInside = false;
    bool m_pressedInText = false;
    QPoint m_pressPosition;
};
