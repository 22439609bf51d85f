#pragma once

#include <QPushButton>

// One of the library window's view buttons: push-on-push-off, a rounded bezel only while on or pressed,
// the title in bold white while on, and beside it either a warning icon (the view has validation errors)
// on the left or a badge with a count (unpublished items, drafts) on the right. The warning icon wins over
// a count. The size hint includes the image, so a button's width follows its badge.
class VLRecessedButton : public QPushButton
{
    Q_OBJECT

public:
    explicit VLRecessedButton(const QString &title = {}, QWidget *parent = nullptr);

    bool showWarningIcon() const { return m_showWarningIcon; }
    void setShowWarningIcon(bool showWarningIcon);
    quint64 itemCount() const { return m_itemCount; }
    void setItemCount(quint64 itemCount);

    // The bezel's colour, and the badge's while off.
    QColor backgroundColor() const;
    // The badge's text colour while on.
    QColor foregroundColor() const;
    // On, in the active window: the accent colours; otherwise the subdued ones.
    bool isEmphasized() const;

    // The count badge in the current state's colours.
    QPixmap imageForItemCount() const;
    // Where the image and the title go within the bounds; an empty image rectangle when there is no image.
    QRect imageRectForBounds(const QRect &bounds) const;
    QRect titleRectForBounds(const QRect &bounds) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    enum class ImagePosition { None, Left, Right };
    ImagePosition imagePosition() const;
    QSize imageSize(int buttonHeight) const;
    QPixmap image() const;
    QFont titleFont(bool bold) const;
    QFont badgeFont() const;
    QColor textColor() const;
    void imageDidChange();

    bool m_showWarningIcon = false;
    quint64 m_itemCount = 0;
};
