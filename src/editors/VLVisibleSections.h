#pragma once

#include "platform/VLSearchFolding.h"

#include <QList>
#include <QString>

// Which sections a pane shows: those it is restricted to (all of them without a restriction), and of
// those, with a search term, the ones holding a term that contains it regardless of case and accents.
// foldedTermsOf(section) answers the section's searchable terms already folded, so that a caller can
// keep them between keystrokes.
namespace VLVisibleSections {

// The same with the search term folded already (VLSearchFolding::foldedText), for a caller that keeps it.
template <typename Section, typename FoldedTermsOf>
QList<Section> visibleSectionsForFoldedTerm(const QList<Section> &allSections, const QList<Section> &restriction,
                                            const QString &foldedSearchTerm, FoldedTermsOf &&foldedTermsOf)
{
    const QList<Section> &candidates = restriction.isEmpty() ? allSections : restriction;
    if (foldedSearchTerm.isEmpty())
        return candidates;
    QList<Section> visible;
    for (const Section &section : candidates) {
        if (VLSearchFolding::anyContains(foldedTermsOf(section), foldedSearchTerm))
            visible.append(section);
    }
    return visible;
}

template <typename Section, typename FoldedTermsOf>
QList<Section> visibleSections(const QList<Section> &allSections, const QList<Section> &restriction,
                               const QString &searchTerm, FoldedTermsOf &&foldedTermsOf)
{
    return visibleSectionsForFoldedTerm(allSections, restriction,
                                        searchTerm.isEmpty() ? QString() : VLSearchFolding::foldedText(searchTerm),
                                        std::forward<FoldedTermsOf>(foldedTermsOf));
}

} // namespace VLVisibleSections
