#pragma once

#include <QList>
#include <QString>

#include <utility>

// Fills a template's placeholders in one pass over its text: every occurrence of every placeholder is
// replaced by its value, and a value is never searched again, so a value that holds a placeholder's text
// (a title of "[[item_author]]") stays as it is. Where two placeholders start at the same place, the
// earlier in the list wins.
namespace VLPlaceholderFill {

using Replacements = QList<std::pair<QString, QString>>;

QString fill(const QString &text, const Replacements &replacements);

} // namespace VLPlaceholderFill
