#pragma once

#include <QDate>
#include <QDateTime>
#include <QFont>
#include <QHash>
#include <QString>
#include <QStringList>

class VLFeedItem;

// The texts of the portrait list's rows as they show: the elided title, the date line and the preview's
// lines, made once per row and kept until the item's title, date or description, the list's font, the
// row's width or the calendar day change. Scrolling back over rows lays out no text again.
class VLPortraitRowTexts
{
public:
    struct Fonts
    {
        QFont title;
        QFont date;
        QFont preview;
        int titleHeight = 0;
        int dateHeight = 0;
    };
    struct Lines
    {
        QString title;
        QString date;
        QStringList preview;
    };

    // The row fonts made from the list's font; another font forgets every row's texts.
    const Fonts &fontsFor(const QFont &font);
    // The item's lines in the width, the preview's in the width and height when it shows.
    const Lines &linesFor(const VLFeedItem &item, int width, int previewHeight, bool showPreview);

    // How often a row's lines were made (the paint benchmark's counter).
    int madeCount() const { return m_madeCount; }

private:
    struct Row
    {
        // What the lines were made from: the same text shares its characters.
        QString title;
        QDateTime date;
        QString preview;
        QDate today;
        int width = 0;
        int previewHeight = 0;
        bool showPreview = false;
        Lines lines;
    };

    QFont m_font;
    Fonts m_fonts;
    bool m_hasFonts = false;
    QHash<const VLFeedItem *, Row> m_rows;
    int m_madeCount = 0;
};
