#include "VLPlaceholderFill.h"

namespace VLPlaceholderFill {

QString fill(const QString &text, const Replacements &replacements)
{
    QString firstCharacters;
    for (const auto &replacement : replacements)
        if (!replacement.first.isEmpty() && !firstCharacters.contains(replacement.first.front()))
            firstCharacters += replacement.first.front();

    QString result;
    result.reserve(text.size());
    const QStringView source(text);
    qsizetype copiedUpTo = 0;
    for (qsizetype position = 0; position < source.size(); ++position) {
        if (!firstCharacters.contains(source[position]))
            continue;
        const QStringView rest = source.mid(position);
        for (const auto &[placeholder, value] : replacements) {
            if (placeholder.isEmpty() || !rest.startsWith(placeholder))
                continue;
            result += source.mid(copiedUpTo, position - copiedUpTo);
            result += value;
            copiedUpTo = position + placeholder.size();
            position = copiedUpTo - 1;
            break;
        }
    }
    result += source.mid(copiedUpTo);
    return result;
}

} // namespace VLPlaceholderFill
