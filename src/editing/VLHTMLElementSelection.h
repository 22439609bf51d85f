#pragma once

#include <QString>

#include <optional>

// What a double click on the "<" of a tag selects in HTML source: the tag itself, or an opening tag
// through the next tag of the same name. One pass over the text, however many "<" it holds.
namespace VLHTMLElementSelection {

struct Range
{
    qsizetype location = 0;
    qsizetype length = 0;
    bool operator==(const Range &) const = default;
};

// The range to select for a double click on the "<" at the position; none keeps the selection the text
// view proposes (the position holds no "<", or the walk finds no tag to end at).
//  - no ">" after the "<": from the "<" to the end of the text;
//  - a closing tag ("</...") or an empty element ("... />"): the tag;
//  - an opening tag: through the ">" of the first later tag, opening or closing, of exactly the same name.
//    A "<" whose text does not start a name (a comparison in prose) is stepped over.
std::optional<Range> rangeForDoubleClickAt(const QString &text, qsizetype position);

} // namespace VLHTMLElementSelection
