#pragma once

#include "VLMarkdownExtensions.h"
#include "platform/VLError.h"

#include <QString>

#include <functional>
#include <optional>

// Markdown text and an extension set in, HTML or an error out: the one Markdown-to-HTML converter of the
// program. Raw HTML in the Markdown passes unchanged, as the description is the user's own text.
namespace VLMarkdownConverter {

using Function =
    std::function<std::optional<QString>(const QString &markdown, VLMarkdownExtensions extensions, VLError *error)>;

// CommonMark with GitHub's extensions: autolinked URLs, strikethroughs and tables when switched on, hard
// new lines as line breaks when switched on. Fenced code blocks are always on and underscores inside
// words never make emphasis, so those two switches change nothing. Any thread.
std::optional<QString> HTMLFromMarkdown(const QString &markdown, VLMarkdownExtensions extensions, VLError *error);

} // namespace VLMarkdownConverter
