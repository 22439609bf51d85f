// The description in the editor's text formats: HTML, plain text with paragraphs, Markdown.

#include "VLFeedItem.h"

#include "model/VLFeedAttributes.h"
#include "model/VLFeedItemAttributes.h"
#include "model/VLStringHTMLParagraphs.h"
#include "model/VLStringMarkdown.h"
#include "model/VLUndoableChange.h"
#include "platform/VLLog.h"
#include "platform/VLUndoManager.h"

// Picks the text by the record's effective editor format. The kept Markdown source is handed out
// only while converting it again still gives the stored HTML; otherwise the HTML is shown as plain
// text and wasConverted is set to true. In that last case the call also writes to the item's
// record, although it reads like a plain getter.
QString VLFeedItem::descriptionTextForEditorWasConverted(bool *wasConverted, quint64 *format)
{
    // Every branch leaves through this helper, so both results are filled in together; either
    // pointer may be null.
    const auto answer = [&](bool converted, quint64 textFormat, const QString &text) {
        if (wasConverted)
            *wasConverted = converted;
        if (format)
            *format = textFormat;
        return text;
    };
    // The Markdown source no longer describes the HTML: the editor shows the HTML as plain text.
    const auto openAsPlainText = [&] {
        m_itemAttributes->setEffectiveEditorTextFormat(VLFeedAttributes::PlainTextFormat);
        return answer(true, VLFeedAttributes::PlainTextFormat,
                      VLString::stringByRemovingHTMLParagraphsAndLineBreaks(m_descriptionText));
    };

    switch (m_itemAttributes->effectiveEditorTextFormat()) {
    case VLFeedAttributes::MarkdownFormat: {
        const QString &markdown = m_itemAttributes->originalMarkdownText();
        if (!markdown.isEmpty()) {
            // No result from the converter counts as a mismatch, just like different HTML.
            const std::optional<QString> html = VLString::HTMLFromMarkdownWithPreferences(
                markdown, VLMarkdownConverter::HTMLFromMarkdown, nullptr);
            // The comparison is exact: a stored "<p>Hi</p>" and a conversion that ends in one more
            // line break already differ, and the item opens as plain text.
            if (html && *html == m_descriptionText)
                return answer(false, VLFeedAttributes::MarkdownFormat, markdown);
            return openAsPlainText();
        }
        // With neither a source nor a description there is nothing to convert, so an empty item
        // stays in Markdown.
        if (m_descriptionText.isEmpty())
            return answer(false, VLFeedAttributes::MarkdownFormat, QStringLiteral(""));
        return openAsPlainText();
    }
    case VLFeedAttributes::PlainTextFormat:
        return answer(false, VLFeedAttributes::PlainTextFormat,
                      VLString::stringByRemovingHTMLParagraphsAndLineBreaks(m_descriptionText));
    default:
        // HTML and any format value not handled above end here; both are reported as HTMLFormat
        // with the stored text unchanged.
        return answer(false, VLFeedAttributes::HTMLFormat, m_descriptionText);
    }
}

void VLFeedItem::setDescriptionTextForEditorTextFormat(const QString &text, quint64 format)
{
    QString html;
    switch (format) {
    case VLFeedAttributes::HTMLFormat:
        html = text;
        break;
    case VLFeedAttributes::PlainTextFormat:
        html = VLString::stringByAddingHTMLParagraphsAndLineBreaks(text);
        break;
    case VLFeedAttributes::MarkdownFormat:
        html = VLString::stringByConvertingMarkdownToHTML(text);
        break;
    default:
        VLLog::log("Cannot convert description text to format: %ld", qint64(format));
        html = text;
        break;
    }
    // The three old values must be read before the record is changed below, as the undo step is
    // built from them. A null description is taken as an empty one.
    const QString oldDescription = m_descriptionText.isNull() ? QStringLiteral("") : m_descriptionText;
    // The stored format, not the effective one, because undo hands it back through
    // setEditorTextFormat.
    const quint64 oldStoredFormat = m_itemAttributes->editorTextFormat();
    const QString oldMarkdownText = m_itemAttributes->originalMarkdownText();

    // The record is updated before the HTML is compared, so choosing another format takes effect
    // even when the resulting HTML is the same.
    m_itemAttributes->setEffectiveEditorTextFormat(format);
    if (format == VLFeedAttributes::MarkdownFormat)
        m_itemAttributes->setOriginalMarkdownText(text);
    else if (!m_itemAttributes->originalMarkdownText().isEmpty())
        m_itemAttributes->setOriginalMarkdownText(QString());

    // Equal HTML ends here: no undo step is registered by this method and the description is not
    // set again.
    if (html == oldDescription)
        return;
    // Undo puts back exactly what was there, rather than converting the old HTML again in the new format.
    registerUndo(
        [oldDescription, oldStoredFormat, oldMarkdownText](VLFeedItem &item) {
            item.restoreDescriptionForEditor(oldDescription, oldStoredFormat, oldMarkdownText);
        },
        nullptr);
    setDescriptionText(html);
}

// Puts back description, stored format and Markdown source together. Each run first registers its
// own opposite, so undo and redo can alternate through this one method.
void VLFeedItem::restoreDescriptionForEditor(const QString &descriptionText, quint64 storedFormat,
                                             const QString &originalMarkdownText)
{
    // The captures copy the present values at this point, so this has to come before the setters
    // below.
    registerUndo(
        [description = m_descriptionText, format = m_itemAttributes->editorTextFormat(),
         markdown = m_itemAttributes->originalMarkdownText()](VLFeedItem &item) {
            item.restoreDescriptionForEditor(description, format, markdown);
        },
        nullptr);
    {
        // This step's inverse above puts the record back as well.
        const VLUndoRegistrationPause pause(m_undoManager);
        // The pause covers just these two record setters; it ends with the block, before the
        // description is set.
        m_itemAttributes->setEditorTextFormat(storedFormat);
        m_itemAttributes->setOriginalMarkdownText(originalMarkdownText);
    }
    setDescriptionText(descriptionText);
}
