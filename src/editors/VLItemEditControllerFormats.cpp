/*
 * Switches the description between HTML, plain text and Markdown and moves its text between the
 * item and the view. A format chosen by the user, or a changed feed setting, leads to
 * updateDescriptionTextFromFormat, after a question when the target is Markdown and the user has
 * not turned the question off. That method changes the item first and the view second, since the
 * view's colouring is taken from the item's format. Loading runs from item to view in
 * updateDescriptionText, and commitDescriptionTextToItem carries typed text the other way.
 */
#include "VLItemEditController.h"

#include <QAction>

#include "VLDescriptionFormats.h"

#include "editing/ui/VLHTMLTextView.h"
#include "model/VLFeed.h"
#include "model/VLFeedAttributes.h"
#include "model/VLFeedItem.h"
#include "model/VLFeedItemAttributes.h"
#include "platform/VLAlert.h"
#include "platform/VLUndoManager.h"
#include "platform/VLUserDefaults.h"

#include <QAction>
#include <QComboBox>
#include <QPointer>

// A true value means the user is asked; ticking the box in the alert and converting stores false.
const QString VLItemEditController::AskBeforeConvertingToMarkdownKey =
    QStringLiteral("VLAskBeforeConvertingToMarkdown");

namespace {

std::optional<quint64> textFormatForTag(int tag)
{
    switch (tag) {
    case VLItemEditController::HTMLFormatTag:
        return VLFeedAttributes::HTMLFormat;
    case VLItemEditController::TextFormatTag:
        return VLFeedAttributes::PlainTextFormat;
    case VLItemEditController::MarkdownFormatTag:
        return VLFeedAttributes::MarkdownFormat;
    // An unknown tag gives no format, and chooseTextFormat then leaves the text alone.
    default:
        return std::nullopt;
    }
}

} // namespace

void VLItemEditController::chooseTextFormat(int tag)
{
    const std::optional<quint64> wanted = textFormatForTag(tag);
    const quint64 current = m_item->itemAttributes()->effectiveEditorTextFormat();
    // Choosing the format already in use must not convert, as that would add an undo step and mark
    // a change for nothing.
    if (!wanted || *wanted == current)
        return;
    // Conversions to HTML or plain text run without a question; the alert is about what Markdown
    // cannot carry.
    if (*wanted != VLFeedAttributes::MarkdownFormat ||
        !VLUserDefaults::standardUserDefaults().boolForKey(AskBeforeConvertingToMarkdownKey)) {
        updateDescriptionTextFromFormat(current, *wanted);
        return;
    }
    askToConvertToMarkdown(tr("Are you sure you want to convert this text to Markdown?"),
                           [this, current](bool convert) {
                               if (convert)
                                   updateDescriptionTextFromFormat(current, VLFeedAttributes::MarkdownFormat);
                           });
    // The pop-up shows the format the text is in until the user converts.
    updateFormatPopUp();
}

void VLItemEditController::chooseTextFormat(QObject *sender)
{
    // A sender that is not an action carries no tag and is ignored.
    if (const auto *command = qobject_cast<const QAction *>(sender))
        chooseTextFormat(command->data().toInt());
}

void VLItemEditController::askToConvertToMarkdown(const QString &message,
                                                  const std::function<void(bool convert)> &answered)
{
    VLAlert alert;
    alert.messageText = message;
    alert.informativeText = tr("Anything that cannot be converted from HTML to Markdown will be lost.");
    alert.buttonTitles = {tr("Convert"), tr("Cancel")};
    alert.checkboxTitle = tr("Do not show this message again");
    alert.beginSheetModalForWindow(window(), [editor = QPointer<VLItemEditController>(this),
                                              answered](const VLAlert::Response &response) {
        // The sheet can outlive the editor; then neither the setting nor the text is touched.
        if (!editor)
            return;
        // Button 0 is Convert, the first title in the list above, so the order of the titles and
        // this test belong together.
        const bool convert = response.button == 0;
        // A ticked box counts only with the conversion it was ticked for.
        if (convert && response.checkboxState)
            VLUserDefaults::standardUserDefaults().setObject(false, AskBeforeConvertingToMarkdownKey);
        answered(convert);
    });
}

void VLItemEditController::updateDescriptionTextFromFormat(quint64 fromFormat, quint64 toFormat)
{
    // One step: undo puts back the very text and format (the record restores its stored format, the view
    // its text) instead of converting back, which would lose what the conversion could not carry.
    const QString text = m_descriptionView ? m_descriptionView->toPlainText() : m_item->descriptionText();
    const QString converted = VLDescriptionFormats::convertedText(text, fromFormat, toFormat);
    // The item takes the converted text at once, so drafts and saves never pair a format with text of
    // another, and its undo restores the HTML and Markdown source it had.
    m_item->itemAttributes()->setEffectiveEditorTextFormat(toFormat);
    m_item->setDescriptionTextForEditorTextFormat(converted, toFormat);
    setDescriptionViewText(converted);
    m_undoManager->setActionName(tr("Text Format"));
    updateFormatPopUp();
}

void VLItemEditController::setDescriptionViewText(const QString &text)
{
    if (!m_descriptionView)
        return;
    // Equal text is not put in again, which keeps the caret and selection and adds no empty undo
    // step.
    if (m_descriptionView->toPlainText() != text) {
        // Closing the burst before and after keeps the replacement from merging with the typing
        // around it into one undo step.
        m_descriptionView->endTypingBurst();
        m_settingDescriptionText = true;
        // Replacing through a cursor keeps the document's undo history; setPlainText would clear
        // it.
        QTextCursor cursor(m_descriptionView->document());
        cursor.select(QTextCursor::Document);
        cursor.insertText(text);
        m_settingDescriptionText = false;
        m_descriptionView->endTypingBurst();
    }
    m_descriptionView->setUseMarkdown(m_item->itemAttributes()->effectiveEditorTextFormat() ==
                                      VLFeedAttributes::MarkdownFormat);
    m_descriptionView->updateSyntaxColoring();
}

void VLItemEditController::updateDescriptionText()
{
    if (!m_descriptionView)
        return;
    const QString text = m_item->descriptionTextForEditorWasConverted(nullptr, nullptr);
    // Showing the stored text is no edit, so nothing is registered for undo while the view is
    // filled.
    VLUndoRegistrationPause pause(m_undoManager.get());
    setDescriptionViewText(text.isNull() ? QStringLiteral("") : text);
    updateFormatPopUp();
}

bool VLItemEditController::commitDescriptionTextToItem()
{
    if (!m_descriptionView)
        return true;
    const QString text = m_descriptionView->toPlainText();
    const VLFeedItemAttributes &attributes = *m_item->itemAttributes();
    const quint64 format = attributes.effectiveEditorTextFormat();
    bool unchanged = false;
    // Markdown is compared with its own source, not with HTML. The second condition covers an
    // empty view: if the Markdown source is empty too but the item still has HTML such as
    // "<p>Hi</p>", the text counts as changed and the item is emptied.
    if (format == VLFeedAttributes::MarkdownFormat)
        unchanged = text == attributes.originalMarkdownText() &&
                    (!text.isEmpty() || m_item->descriptionText().isEmpty());
    else
        unchanged = VLDescriptionFormats::convertedText(text, format, VLFeedAttributes::HTMLFormat) ==
                    (m_item->descriptionText().isNull() ? QStringLiteral("") : m_item->descriptionText());
    // Typing is undone in the view; the item only follows it.
    if (!unchanged) {
        VLUndoRegistrationPause pause(m_undoManager.get());
        m_item->setDescriptionTextForEditorTextFormat(text, format);
    }
    // Succeeds in every case, also without a view, as any text can be stored.
    return true;
}

void VLItemEditController::updateFormatPopUp()
{
    if (!m_formatPopUp)
        return;
    const quint64 format = m_item->itemAttributes()->effectiveEditorTextFormat();
    // The format number is the row index; a number above Markdown's falls back to the first row.
    const int index = format <= VLFeedAttributes::MarkdownFormat ? int(format) : 0;
    // Sized to its title, the pop-up keeps its right edge where it was.
    const QRect before = m_formatPopUp->geometry();
    m_formatPopUp->setCurrentIndex(index);
    m_formatPopUp->adjustSize();
    // With x 300 and width 90, a title that needs 70 moves the pop-up to x 320, so its right edge
    // stays at 390. The old geometry has to be read before adjustSize changes it.
    m_formatPopUp->move(before.x() + before.width() - m_formatPopUp->width(), before.y());
}

void VLItemEditController::feedEditorTextFormatDidChange(quint64 oldFormat)
{
    VLFeedItemAttributes &attributes = *m_item->itemAttributes();
    // An item with a format of its own does not follow the feed, so its text stays as it is.
    if (attributes.editorTextFormat() != VLFeedAttributes::FollowsDefaultEditorTextFormat)
        return;
    // The item follows the feed, whose setting has already changed, so this is the new format
    // while the text in the view is still in the old one.
    const quint64 newFormat = attributes.effectiveEditorTextFormat();
    // The text is in that format already: a pass through HTML would only rewrite it.
    if (newFormat == oldFormat)
        return;
    if (newFormat != VLFeedAttributes::MarkdownFormat ||
        !VLUserDefaults::standardUserDefaults().boolForKey(AskBeforeConvertingToMarkdownKey)) {
        updateDescriptionTextFromFormat(oldFormat, newFormat);
        return;
    }
    askToConvertToMarkdown(tr("Change the text format to Markdown to match the feed setting?"),
                           [this, oldFormat](bool convert) {
                               if (convert) {
                                   updateDescriptionTextFromFormat(oldFormat, VLFeedAttributes::MarkdownFormat);
                                   return;
                               }
                               // Declining gives the item the old format as its own. It then no
                               // longer follows the feed, and its text and format still match
                               // without a conversion.
                               m_item->itemAttributes()->setEditorTextFormat(oldFormat);
                               updateFormatPopUp();
                           });
}
