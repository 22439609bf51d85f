#pragma once

#include <QColor>
#include <QFont>
#include <QWidget>

// Shows a font by name and size in a text and background colour; a click opens the font dialog, whose
// choice goes to the two user-default keys set on the view.
class VLFontPreviewView : public QWidget
{
    Q_OBJECT

public:
    explicit VLFontPreviewView(QWidget *parent = nullptr);

    // A name that is no installed family gives the application font, name and size, in the view only.
    QString fontName() const { return m_fontName; }
    double fontSize() const { return m_fontSize; }
    void setFontNameAndSize(const QString &fontName, double fontSize);
    QColor textColor() const { return m_textColor; }
    void setTextColor(const QColor &color);
    QColor backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const QColor &color);
    QString fontNamePrefsKey() const { return m_fontNamePrefsKey; }
    void setFontNamePrefsKey(const QString &key) { m_fontNamePrefsKey = key; }
    QString fontSizePrefsKey() const { return m_fontSizePrefsKey; }
    void setFontSizePrefsKey(const QString &key) { m_fontSizePrefsKey = key; }

    // The font shown and the text drawn: "<family[ style]> <size with one decimal>".
    QFont previewFont() const;
    QString previewText() const;

    // Opens the font dialog on the font shown; its choice is shown and written to the keys.
    void showFontPanel();
    void changeFont(const QFont &font);

    QSize sizeHint() const override { return QSize(320, 48); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QString m_fontName;
    double m_fontSize;
    QColor m_textColor;
    QColor m_backgroundColor = Qt::white;
    QString m_fontNamePrefsKey;
    QString m_fontSizePrefsKey;
};
