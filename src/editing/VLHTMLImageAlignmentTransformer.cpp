/*
 * Converts by position in one fixed keyword list, which both directions share, so a listed keyword
 * comes back unchanged from a round trip.
 */
#include "VLHTMLImageAlignmentTransformer.h"

#include <QStringList>

namespace {

// Index 0 is the empty entry: no alignment.
const QStringList &alignments()
{
    // The position is the pop-up index ("absmiddle" is 7), so the order here must stay that of the
    // pop-up's items.
    static const QStringList keywords{QString(),
                                      QStringLiteral("top"),
                                      QStringLiteral("middle"),
                                      QStringLiteral("bottom"),
                                      QStringLiteral("left"),
                                      QStringLiteral("right"),
                                      QStringLiteral("texttop"),
                                      QStringLiteral("absmiddle"),
                                      QStringLiteral("baseline"),
                                      QStringLiteral("absbottom")};
    return keywords;
}

} // namespace

QVariant VLHTMLImageAlignmentTransformer::transformedValue(const QVariant &value)
{
    const QString keyword = value.toString();
    if (keyword.isEmpty())
        return 0;
    // indexOf gives -1 for an unlisted keyword, raised here to 0. The comparison is
    // case-sensitive, so "Top" gives 0 too.
    return qMax(qsizetype(0), alignments().indexOf(keyword));
}

QVariant VLHTMLImageAlignmentTransformer::reverseTransformedValue(const QVariant &value)
{
    bool isNumber = false;
    const qint64 index = value.toLongLong(&isNumber);
    // The invalid value returned here reads as an empty string, which callers can take as "no
    // keyword".
    if (!isNumber || index <= 0 || index >= alignments().size())
        return {};
    return alignments().at(index);
}
