/*
 * Works on plain string lists alone, so the rules for completing and adding tags need no pane.
 */
#include "VLWordPressTagRules.h"

#include "VLiTunesItemEditRules.h"

namespace VLWordPressTagRules {

QStringList tagCompletions(const QStringList &weblogTags, const QString &typed, const QStringList &tokens)
{
    QStringList completions = VLiTunesItemEditRules::keywordCompletions(weblogTags, typed, tokens);
    std::sort(completions.begin(), completions.end(),
              [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return completions;
}

QStringList tagsToAdd(const QStringList &tokens, const QStringList &itemTags)
{
    QStringList added;
    for (const QString &token : tokens) {
        const QString tag = token.trimmed();
        // Both checks are case-sensitive, and checking added drops repeats: tokens "a", " a " and
        // "A" give "a" and "A" for an item without tags.
        if (!tag.isEmpty() && !itemTags.contains(tag) && !added.contains(tag))
            added.append(tag);
    }
    return added;
}

} // namespace VLWordPressTagRules
