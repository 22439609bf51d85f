#pragma once

#include <QFlags>
#include <QString>

// The extensions of the Markdown-to-HTML converter, with the bit values the converter is handed.
enum VLMarkdownExtension : quint32 {
    VLMarkdownExtensionAutoLinkedURLs = 0x1,
    VLMarkdownExtensionFencedCodeBlocks = 0x8,
    VLMarkdownExtensionHardNewLines = 0x20,
    VLMarkdownExtensionStrikethroughs = 0x40,
    VLMarkdownExtensionTables = 0x100,
    // Underscores inside words are not taken as emphasis.
    VLMarkdownExtensionUnderscoresInWords = 0x200,
};
Q_DECLARE_FLAGS(VLMarkdownExtensions, VLMarkdownExtension)
Q_DECLARE_OPERATORS_FOR_FLAGS(VLMarkdownExtensions)

// The boolean user defaults of the Markdown preferences, one per extension.
inline const QString VLMarkdownUseAutoLinkedURLs = QStringLiteral("VLMarkdownUseAutoLinkedURLs");
inline const QString VLMarkdownUseFencedCodeBlocks = QStringLiteral("VLMarkdownUseFencedCodeBlocks");
inline const QString VLMarkdownUseHardNewLines = QStringLiteral("VLMarkdownUseHardNewLines");
inline const QString VLMarkdownUseStrikethroughs = QStringLiteral("VLMarkdownUseStrikethroughs");
inline const QString VLMarkdownUseTables = QStringLiteral("VLMarkdownUseTables");
inline const QString VLMarkdownUseUnderscoresInWords = QStringLiteral("VLMarkdownUseUnderscoresInWords");

// The extensions whose user default is YES; an unset default counts as NO. Every Markdown-to-HTML conversion
// hands this set to the converter.
VLMarkdownExtensions markdownExtensionsFromPreferences();
