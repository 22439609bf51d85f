#pragma once

#include "platform/VLSearchFolding.h"

#include <QList>
#include <QString>

// Which sections a pane shows: those it is restricted to (all of them without a restriction), and of
// those, with a search term, the ones holding a term that contains it regardless of case and accents.
// foldedTermsOf(section) answers the section's searchable terms already folded, so that a caller can
// keep them between keystrokes.
namespace VLVisibleSections {

template <typename Section, typename FoldedTermsOf>
QList<Section> visibleSections(const QList<Section> &allSections, const QList<Section> &restriction,
                               const QString &searchTerm, FoldedTermsOf &&foldedTermsOf)
{
    const QList<Section> &candidates = restriction.isEmpty() ? allSections : restriction;
    if (searchTerm.isEmpty())
        return candidates;
    const QString foldedSearchTerm = VLSearchFolding::foldedText(searchTerm);
    QList<Section> visible;
    for (const Section &section : candidates) {
        if (VLSearchFolding::anyContains(foldedTermsOf(section), foldedSearchTerm))
            visible.append(section);
    }
    return visible;
}

} // namespace VLVisibleSections
