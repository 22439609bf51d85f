/*
 * Scans the text once from left to right, asking first whether a character can begin a placeholder
 * and only then comparing the placeholders in list order. Text between matches is copied in runs,
 * and values go straight to the result, outside the scanned text.
 */
#include "VLPlaceholderFill.h"

#include <array>

namespace VLPlaceholderFill {

QString fill(const QString &text, const Replacements &replacements)
{
    // Which characters may start a placeholder; the scan looks at nothing else.
    std::array<bool, 128> starts{};
    QString otherStarts;
    for (const auto &replacement : replacements) {
        if (replacement.first.isEmpty())
            continue;
        const QChar first = replacement.first.front();
        // First characters below 128 take a table lookup; others are searched for in a string.
        if (first.unicode() < starts.size())
            starts[first.unicode()] = true;
        else if (!otherStarts.contains(first))
            otherStarts += first;
    }
    const auto mayStartPlaceholder = [&](QChar character) {
        return character.unicode() < starts.size() ? starts[character.unicode()]
                                                   : otherStarts.contains(character);
    };

    QString result;
    result.reserve(text.size());
    const QStringView source(text);
    qsizetype copiedUpTo = 0;
    for (qsizetype position = 0; position < source.size(); ++position) {
        if (!mayStartPlaceholder(source[position]))
            continue;
        const QStringView rest = source.sliced(position);
        for (const auto &[placeholder, value] : replacements) {
            // The second character rules out most candidates (every HTML tag of a template) cheaply.
            if (placeholder.isEmpty() ||
                (placeholder.size() > 1 && (rest.size() < 2 || rest[1] != placeholder[1])) ||
                !rest.startsWith(placeholder))
                continue;
            result += source.sliced(copiedUpTo, position - copiedUpTo);
            result += value;
            copiedUpTo = position + placeholder.size();
            // The loop's increment then lands just after the placeholder: a match of 5 characters
            // at 10 sets 14, and the scan goes on at 15.
            position = copiedUpTo - 1;
            break;
        }
    }
    result += source.sliced(copiedUpTo);
    return result;
}

} // namespace VLPlaceholderFill
