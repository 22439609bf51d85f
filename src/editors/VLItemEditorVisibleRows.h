#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

class VLTemplate;

// Which rows of the item editor show, worked out from the item template's view settings and the extensions
// the feed uses, without any window.
class VLItemEditorVisibleRows
{
public:
    enum class RowKind { Plain, FieldRow, Section };
    struct Row
    {
        QString identifier;
        RowKind kind = RowKind::Plain;
    };
    struct Extensions
    {
        bool iTunes = false;
        bool sparkle = false;
        bool dublinCore = false;
        bool media = false;
        bool wordPress = false;
    };
    struct Result
    {
        // In display order, spacers and the podcast text switcher included.
        QStringList identifiers;
        // The candidate rows that show; the other candidates are hidden.
        QStringList shownRows;
        // The row that draws its border (the last one, unless the feed is a podcast); empty for none.
        QString borderedRow;
    };

    static const QString TopSpacer;
    static const QString BottomSpacer;
    static const QString ITunesTextSwitcher;

    // The item settings overlaid by those of each extension in use, later ones winning.
    static QVariantMap mergedViewSettings(const VLTemplate &itemTemplate, const Extensions &extensions);
    // Plain rows first, then sections, each in candidate order, as the settings switch them on.
    static Result visibleRows(const QList<Row> &candidates, const QVariantMap &settings, bool usesITunes);
};
