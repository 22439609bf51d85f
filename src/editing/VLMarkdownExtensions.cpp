/*
 * Builds the converter's extension set from the boolean user defaults, pairing each default's key
 * with its flag in one table.
 */
#include "VLMarkdownExtensions.h"

#include "platform/VLUserDefaults.h"

#include <utility>

VLMarkdownExtensions markdownExtensionsFromPreferences()
{
    // The rows point at the key strings instead of copying them. An extension without a row here
    // is never switched on, whatever its default says.
    static const std::pair<const QString *, VLMarkdownExtension> switches[] = {
        {&VLMarkdownUseAutoLinkedURLs, VLMarkdownExtensionAutoLinkedURLs},
        {&VLMarkdownUseFencedCodeBlocks, VLMarkdownExtensionFencedCodeBlocks},
        {&VLMarkdownUseHardNewLines, VLMarkdownExtensionHardNewLines},
        {&VLMarkdownUseStrikethroughs, VLMarkdownExtensionStrikethroughs},
        {&VLMarkdownUseTables, VLMarkdownExtensionTables},
        {&VLMarkdownUseUnderscoresInWords, VLMarkdownExtensionUnderscoresInWords},
    };
    const VLUserDefaults &defaults = VLUserDefaults::standardUserDefaults();
    VLMarkdownExtensions extensions;
    for (const auto &[key, extension] : switches)
        extensions.setFlag(extension, defaults.boolForKey(*key));
    return extensions;
}
