#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

// What a list or preview shows when it has nothing to show: a background and a message centred in it.
class VLBlankView : public QWidget
{
    Q_OBJECT

public:
    // The background starts as the palette's base colour, the text as its disabled text colour.
    explicit VLBlankView(QWidget *parent = nullptr);

    const QString &messageString() const { return m_messageString; }
    void setMessageString(const QString &messageString);
    // An invalid colour leaves the view's area unpainted, so whatever lies behind shows.
    const QColor &backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const QColor &backgroundColor);
    const QColor &textColor() const { return m_textColor; }
    void setTextColor(const QColor &textColor);

    // Where the message is drawn: its own size, centred and rounded down.
    QRect messageRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_messageString;
    QColor m_backgroundColor;
    QColor m_textColor;
};
