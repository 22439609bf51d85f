#pragma once

#include <QSize>
#include <QString>

class QPainter;
class QRect;

// The pictures of an image button, all made from one base name: the image of that name, "<name>Down"
// while pressed, "<name>Disabled" while it cannot be used and "<name>Selected" in a selected row. A
// picture that does not exist shows nothing in its state. A value: copies share nothing.
class VLImageButtonCell
{
public:
    // Loads the four pictures of the base name; the normal one shows.
    void setImageName(const QString &baseName);

    // The names of the pictures that exist; empty for those that do not.
    QString normalImage() const { return m_normalImage; }
    QString downImage() const { return m_downImage; }
    QString disabledImage() const { return m_disabledImage; }
    QString selectedImage() const { return m_selectedImage; }

    bool isSelected() const { return m_isSelected; }
    void setIsSelected(bool selected);
    bool isHighlighted() const { return m_isHighlighted; }
    void setHighlighted(bool highlighted);
    bool isEnabled() const { return m_isEnabled; }
    void setEnabled(bool enabled);

    // The picture the state shows: the down image while highlighted, else the disabled one while disabled,
    // else the selected one while selected, else the normal one. Empty: nothing is drawn.
    QString image() const;
    // The size of the normal picture.
    QSize cellSize() const;
    // Draws the picture of the state centred in the frame.
    void drawWithFrame(QPainter &painter, const QRect &frame, qreal devicePixelRatio) const;

private:
    QString m_normalImage;
    QString m_downImage;
    QString m_disabledImage;
    QString m_selectedImage;
    bool m_isSelected = false;
    bool m_isHighlighted = false;
    bool m_isEnabled = true;
};
