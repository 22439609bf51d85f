#pragma once

#include <QString>
#include <QStringList>

// The WordPress item pane's tags field without a window: what it offers while a tag is typed, and which
// tokens it really adds.
namespace VLWordPressTagRules {

// The weblog's tags that begin with the typed text (any letter case) and are not tokens yet, each as the
// typed text followed by the rest of the tag, sorted ignoring case.
QStringList tagCompletions(const QStringList &weblogTags, const QString &typed, const QStringList &tokens);
// The tokens trimmed of white space, without empty ones and those the item has already, in their order.
QStringList tagsToAdd(const QStringList &tokens, const QStringList &itemTags);

} // namespace VLWordPressTagRules
