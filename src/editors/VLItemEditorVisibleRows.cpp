/*
 * Decides in two steps which rows show. mergedViewSettings makes one map from the template's
 * settings, and visibleRows filters and orders the candidate rows by it, then adds the spacers
 * and, for a podcast feed, the text switcher.
 */
#include "VLItemEditorVisibleRows.h"

#include "model/VLTemplate.h"

const QString VLItemEditorVisibleRows::TopSpacer = QStringLiteral("TopSpacer");
const QString VLItemEditorVisibleRows::BottomSpacer = QStringLiteral("BottomSpacer");
const QString VLItemEditorVisibleRows::ITunesTextSwitcher = QStringLiteral("iTunesTextSwitcher");

QVariantMap VLItemEditorVisibleRows::mergedViewSettings(const VLTemplate &itemTemplate, const Extensions &extensions)
{
    QVariantMap settings = itemTemplate.itemViewSettings();
    const auto overlay = [&settings](bool used, const QVariantMap &extensionSettings) {
        if (!used)
            return;
        for (auto entry = extensionSettings.cbegin(); entry != extensionSettings.cend(); ++entry)
            settings.insert(entry.key(), entry.value());
    };
    // The order of these calls settles conflicts: a key set by both the iTunes and the media
    // settings ends with the media value.
    overlay(extensions.iTunes, itemTemplate.iTunesViewSettings());
    overlay(extensions.sparkle, itemTemplate.sparkleViewSettings());
    overlay(extensions.dublinCore, itemTemplate.dublinCoreViewSettings());
    overlay(extensions.media, itemTemplate.mediaViewSettings());
    overlay(extensions.wordPress, itemTemplate.wordPressViewSettings());
    return settings;
}

VLItemEditorVisibleRows::Result VLItemEditorVisibleRows::visibleRows(const QList<Row> &candidates,
                                                                     const QVariantMap &settings, bool usesITunes)
{
    Result result;
    QStringList plainRows;
    QStringList sections;
    for (const Row &row : candidates) {
        // A row missing from the settings gives an invalid variant, which reads as false, so it
        // stays hidden.
        if (!settings.value(row.identifier).toBool())
            continue;
        result.shownRows.append(row.identifier);
        (row.kind == RowKind::Section ? sections : plainRows).append(row.identifier);
    }
    // With section A and plain row B both on, in that order, shownRows is A, B but the display
    // order is B, A. FieldRow counts as plain.
    result.identifiers = plainRows + sections;
    if (usesITunes)
        result.identifiers.append(ITunesTextSwitcher);
    else if (!result.identifiers.isEmpty())
        result.borderedRow = result.identifiers.last();
    // Continuing that case, a podcast feed gets TopSpacer, B, A, switcher, BottomSpacer and no
    // bordered row; any other feed gets TopSpacer, B, A with A bordered. With no row on, a podcast
    // feed still shows the switcher between its spacers, and another feed's list stays empty.
    if (!result.identifiers.isEmpty()) {
        result.identifiers.prepend(TopSpacer);
        if (usesITunes)
            result.identifiers.append(BottomSpacer);
    }
    return result;
}
