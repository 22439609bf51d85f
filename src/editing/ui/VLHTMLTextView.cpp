/*
 * Edits description source as plain text, keeps its colours up to date and turns commands into
 * inserted markup. On an edit the highlighter moves its runs first, documentContentsDidChange then
 * notes the place, and textDidChange picks the colouring pass. Elements from menus, sheets, the
 * clipboard and drops are built as a VLHTMLTag and go through insertElement, while ready-made text
 * goes through insertCommandText. m_useMarkdown selects the sheets and the written form. Chosen
 * files are handed to the delegate, which is also asked about drops and spelling.
 */
#include "VLHTMLTextView.h"

#include "VLHTMLImagePanel.h"
#include "VLHTMLLinkPanel.h"
#include "VLHTMLSyntaxHighlighter.h"
#include "VLHTMLTextViewDelegate.h"
#include "VLMarkdownImagePanel.h"
#include "VLMarkdownLinkPanel.h"
#include "controls/VLOpenPanel.h"
#include "editing/VLEditorFont.h"
#include "editing/VLEditorTheme.h"
#include "editing/VLLinkAddressSafety.h"
#include "editing/VLSyntaxColoringTrigger.h"
#include "editing/VLWebLinkDragData.h"
#include "model/VLStringEntities.h"
#include "model/VLStringHTMLParagraphs.h"
#include "platform/VLLog.h"
#include "platform/VLSpellChecker.h"
#include "platform/VLUndoManager.h"
#include "platform/VLUserDefaults.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QTextBlock>

namespace {

const QString EditorDefaultLinkTargetKey = QStringLiteral("VLEditorDefaultLinkTarget");
const QString EditorDefaultLinkRelAttributeKey = QStringLiteral("VLEditorDefaultLinkRelAttribute");
const QString AutoFormatHTMLDescriptionKey = QStringLiteral("VLAutoFormatHTMLDescription");
const QString AutoCheckSpellingKey = QStringLiteral("VLAutoCheckSpelling");
const QString ReadMoreMarker = QStringLiteral("<!--more-->");

// Menu items and buttons carry an element's code as their data, other senders as their "tag" property.
int tagCodeOfSender(const QObject *sender)
{
    if (const auto *action = qobject_cast<const QAction *>(sender))
        return action->data().toInt();
    // A missing sender, or one without the property, gives 0.
    return sender ? sender->property("tag").toInt() : 0;
}

// An empty title leaves the link without a value, which lets insertElement use the selected text
// instead.
VLHTMLTag linkTagForAddress(const QString &address, const QString &title)
{
    VLHTMLTag link = VLHTMLTag::tagWithName(QStringLiteral("a"), false);
    link.setAttributes({{QStringLiteral("href"), address}});
    link.setAttributeOrder({QStringLiteral("href")});
    // A title is text from outside: markup in it stays text.
    link.setValue(VLString::stringByEncodingEntities(title));
    return link;
}

} // namespace

VLHTMLTextView::VLHTMLTextView(QWidget *parent)
    : VLTextView(parent)
{
    // One start gives one pass; timedUpdateSyntaxColoring starts the timer again for later edits.
    m_syntaxTimer.setSingleShot(true);
    m_syntaxTimer.setInterval(SyntaxColoringDelayMilliseconds);
    connect(&m_syntaxTimer, &QTimer::timeout, this, &VLHTMLTextView::updateSyntaxColoring);

    m_highlighter = new VLHTMLSyntaxHighlighter(this);
    m_highlighter->attachToDocument(document());
    // After the highlighter: the runs have followed the edit when the view decides on a pass.
    connect(document(), &QTextDocument::contentsChange, this, &VLHTMLTextView::documentContentsDidChange);
    connect(this, &QPlainTextEdit::textChanged, this, &VLHTMLTextView::textDidChange);

    m_theme = VLEditorTheme::savedThemeForAppearance(QApplication::palette());
    applyTheme();
    // Palette changes of the desktop are delivered to the application object, so the view watches
    // it in eventFilter.
    qApp->installEventFilter(this);
    m_themeObserver = VLNotificationCenter::defaultCenter().addObserver(
        VLEditorThemeDidChangeNotification, nullptr, [this](const VLNotification &) { reloadTheme(); });
    setShowSyntaxColoring(true);

    VLUserDefaults &defaults = VLUserDefaults::standardUserDefaults();
    // The notification names the changed key, so an unrelated preference causes no redraw here.
    m_defaultsObserver = VLNotificationCenter::defaultCenter().addObserver(
        VLUserDefaultsDidChangeNotification, &defaults, [this, &defaults](const VLNotification &notification) {
            const QString key = notification.userInfo.value(QStringLiteral("key")).toString();
            if (key == AutoCheckSpellingKey)
                setContinuousSpellCheckingEnabled(defaults.boolForKey(AutoCheckSpellingKey));
            else if (key == VLEditorFont::FontNameKey || key == VLEditorFont::FontSizeKey)
                applyEditorFont();
        });
    setContinuousSpellCheckingEnabled(defaults.boolForKey(AutoCheckSpellingKey));
    // Kept before applyEditorFont replaces the font, since this is what the view returns to when
    // no chosen font applies.
    m_defaultFont = font();
    applyEditorFont();
}

// Both observers capture this, so they have to be removed before the view is gone.
VLHTMLTextView::~VLHTMLTextView()
{
    VLNotificationCenter::defaultCenter().removeObserver(m_themeObserver);
    VLNotificationCenter::defaultCenter().removeObserver(m_defaultsObserver);
}

void VLHTMLTextView::setDelegate(VLHTMLTextViewDelegate *delegate)
{
    m_delegate = delegate;
    // The delegate decides which words may be marked. This only flags the blocks as outdated; the
    // underlines follow the new delegate at the next whole pass.
    m_highlighter->spellingQuestionDidChange();
}

// An unchanged setting returns early because setSpellChecker redraws every block. Disabling passes
// a null checker, which removes the underlines.
void VLHTMLTextView::setContinuousSpellCheckingEnabled(bool enabled)
{
    if (enabled == m_continuousSpellChecking)
        return;
    m_continuousSpellChecking = enabled;
    const VLSpellChecker *checker = enabled ? VLSpellChecker::sharedChecker() : nullptr;
    // m_delegate is read at each question, so a delegate set later is asked without installing the
    // checker again. With no delegate every word may be marked.
    m_highlighter->setSpellChecker(checker, [this](qsizetype position) {
        return !m_delegate || m_delegate->textViewShouldCheckSpellingAt(this, position);
    });
}

void VLHTMLTextView::setShowSyntaxColoring(bool show)
{
    if (show == m_showSyntaxColoring)
        return;
    m_showSyntaxColoring = show;
    // Also needed when colouring is turned off, as colorRange then removes the existing colours.
    updateSyntaxColoring();
}

void VLHTMLTextView::updateSyntaxColoring()
{
    // This pass covers the whole text, so one still waiting on the timer would be repeated work.
    m_syntaxTimer.stop();
    // characterCount() includes the final block separator: "abc" counts 4 and gives the length 3,
    // and an empty document gives 0.
    colorRange(0, document()->characterCount() - 1);
}

// Walks the blocks from the first visible one until one starts below the viewport, then colours
// that stretch as one range.
void VLHTMLTextView::updateSyntaxColoringInVisible()
{
    const QRect visible = viewport()->rect();
    QTextBlock block = firstVisibleBlock();
    if (!block.isValid())
        return;
    const qsizetype from = block.position();
    qsizetype to = from;
    for (; block.isValid(); block = block.next()) {
        // contentOffset() moves the block's geometry into viewport coordinates, so it can be
        // compared with the visible rectangle.
        if (blockBoundingGeometry(block).translated(contentOffset()).top() > visible.bottom())
            break;
        // A block's length includes its separator, which is left out of the end. With the blocks
        // "ab" at 0 and "cd" at 3, the end is first 2 and then 3 + 3 - 1 = 5.
        to = block.position() + block.length() - 1;
    }
    colorRange(from, to - from);
}

// A range that happens to cover the whole text takes the whole pass, which redraws only the blocks
// whose colours changed. The signal is sent in each case, also when colours were removed.
void VLHTMLTextView::colorRange(qsizetype from, qsizetype length)
{
    if (!m_showSyntaxColoring)
        m_highlighter->removeColoring();
    else if (from == 0 && length == document()->characterCount() - 1)
        m_highlighter->colorWholeText();
    else
        m_highlighter->colorRange(from, length);
    emit syntaxColoringDidRun(from, length);
}

// A running timer is left alone, so continuous typing cannot keep pushing the pass back.
void VLHTMLTextView::timedUpdateSyntaxColoring()
{
    if (!m_syntaxTimer.isActive())
        m_syntaxTimer.start();
}

bool VLHTMLTextView::isInsideTag(qsizetype position) const
{
    return m_highlighter->runs().isInsideTag(position);
}

// textChanged carries no position, so the edit is noted here for textDidChange, which comes after
// it. A pure deletion has the length 0.
void VLHTMLTextView::documentContentsDidChange(int position, int removed, int added)
{
    Q_UNUSED(removed);
    m_editedPosition = position;
    m_editedLength = added;
}

void VLHTMLTextView::textDidChange()
{
    // A negative position means that no edit has been noted since the last decision.
    if (m_editedPosition < 0)
        return;
    // Read after the edit, so this is the first inserted character or, after a deletion, the one
    // that moved up to that place.
    const QChar edited = document()->characterAt(int(m_editedPosition));
    const VLSyntaxColoringTrigger::Pass pass = VLSyntaxColoringTrigger::passForEdit(m_editedLength, edited);
    // Cleared before a pass starts, so the same edit is not judged twice.
    m_editedPosition = -1;
    switch (pass) {
    case VLSyntaxColoringTrigger::Pass::WholeTextLater:
        timedUpdateSyntaxColoring();
        break;
    case VLSyntaxColoringTrigger::Pass::VisibleNow:
        // Only blocks on screen are coloured at once, which keeps the cost independent of the
        // length of the text outside the view.
        updateSyntaxColoringInVisible();
        break;
    case VLSyntaxColoringTrigger::Pass::None:
        break;
    }
}

void VLHTMLTextView::reloadTheme()
{
    m_theme = VLEditorTheme::savedThemeForAppearance(QApplication::palette());
    applyTheme();
    // applyTheme only stores the new formats in the highlighter; this pass is what draws the
    // blocks with them.
    updateSyntaxColoring();
}

// The font chosen in the preferences; the view's own while none, or none installed, is chosen.
void VLHTMLTextView::applyEditorFont()
{
    setFont(VLEditorFont::savedFont().value_or(m_defaultFont));
}

void VLHTMLTextView::applyTheme()
{
    // Starts from the current palette, so roles other than the background and text colours, such
    // as the selection, stay as they are.
    QPalette colors = palette();
    colors.setColor(QPalette::Base, m_theme->backgroundColor());
    colors.setColor(QPalette::Text, m_theme->textColor());
    setPalette(colors);
    m_highlighter->setTheme(*m_theme);
}

bool VLHTMLTextView::eventFilter(QObject *watched, QEvent *event)
{
    // The desktop switched its colours, maybe between light and dark: the theme of the appearance applies.
    if (watched == qApp && event->type() == QEvent::ApplicationPaletteChange)
        reloadTheme();
    // The event is only observed: the base class decides on filtering, so the application still
    // handles the palette change.
    return VLTextView::eventFilter(watched, event);
}

void VLHTMLTextView::changeEvent(QEvent *event)
{
    VLTextView::changeEvent(event);
    // Losing activation brings the colours up to date at once instead of waiting for the timer,
    // and so does being placed in a new parent.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow())
        updateSyntaxColoring();
    else if (event->type() == QEvent::ParentChange && parentWidget())
        updateSyntaxColoring();

}

// Qt separates blocks in selectedText() with U+2029 and lines with U+2028. Both become ordinary
// newlines, so tag values and the clipboard get plain source text.
QString VLHTMLTextView::selectedSourceText() const
{
    QString text = textCursor().selectedText();
    text.replace(QChar::ParagraphSeparator, u'\n');
    text.replace(QChar::LineSeparator, u'\n');
    return text;
}

// Replaces the selection with the element and returns the position just behind the inserted text,
// which may differ from where the cursor ends up. The tag is taken by value because its own value
// may be filled in here.
qsizetype VLHTMLTextView::insertElement(VLHTMLTag tag)
{
    QTextCursor cursor = textCursor();
    const qsizetype start = cursor.selectionStart();
    const bool hasSelection = cursor.hasSelection();
    // A value the tag already has wins; otherwise the selected text is wrapped instead of being
    // lost when the insertion replaces it.
    if (hasSelection && tag.value().isEmpty())
        tag.setValue(selectedSourceText());
    const bool markdownForm = m_useMarkdown && tag.hasMarkdownEquivalent();
    const QString text = markdownForm ? tag.markdownString() : tag.HTMLString();
    // Ended before and after the insertion, so that typing on either side is kept apart from it.
    endTypingBurst();
    cursor.beginEditBlock();
    cursor.insertText(text);
    cursor.endEditBlock();
    endTypingBurst();
    const qsizetype end = start + text.size();
    // After a selection the whole inserted text is selected. Without one the cursor goes in front
    // of the end tag, whose length is the name plus three characters: for "strong" 6 + 3 = 9 back
    // from the end. Elements without an end tag and Markdown leave the cursor behind the text.
    if (hasSelection) {
        cursor.setPosition(int(start));
        cursor.setPosition(int(end), QTextCursor::KeepAnchor);
    } else if (!tag.isEmpty() && !markdownForm) {
        // Just before the end tag: inside an element without a value, behind the value of one with it.
        cursor.setPosition(int(end - tag.name().size() - 3));
    }
    // textCursor() returned a copy, so the view's cursor moves only when the copy is set back.
    setTextCursor(cursor);
    return end;
}

// Inserts finished text over the selection, kept apart from the typing around it as in
// insertElement.
void VLHTMLTextView::insertCommandText(const QString &text)
{
    endTypingBurst();
    insertPlainText(text);
    endTypingBurst();
}

void VLHTMLTextView::setUndoActionName(const QString &name)
{
    // Without an undo manager the name is dropped and the edit itself stands.
    if (VLUndoManager *manager = undoManager())
        manager->setActionName(name);
}

void VLHTMLTextView::insertTag(VLHTMLTag tag)
{
    insertElement(std::move(tag));
}

void VLHTMLTextView::insertHTML(QObject *sender)
{
    // An unknown code gives null and inserts nothing. The prototype is copied on the way to
    // insertElement, so filling in a value there does not change it.
    if (const VLHTMLTag *prototype = VLHTMLTag::tagWithCode(tagCodeOfSender(sender))) {
        insertTag(*prototype);
        setUndoActionName(tr("Insert HTML"));
    }
}

void VLHTMLTextView::insertWordPressReadMoreLink()
{
    insertCommandText(ReadMoreMarker);
}

// Made on first use and then reused, with the view as its parent and owner. The other three panel
// getters work the same way.
VLHTMLLinkPanel *VLHTMLTextView::linkPanel()
{
    if (!m_linkPanel)
        m_linkPanel = new VLHTMLLinkPanel(this);
    return m_linkPanel;
}

VLMarkdownLinkPanel *VLHTMLTextView::markdownLinkPanel()
{
    if (!m_markdownLinkPanel)
        m_markdownLinkPanel = new VLMarkdownLinkPanel(this);
    return m_markdownLinkPanel;
}

void VLHTMLTextView::insertLink()
{
    const QString selected = selectedSourceText();
    if (m_useMarkdown) {
        VLMarkdownLinkPanel *panel = markdownLinkPanel();
        // The handler runs when the sheet ends. The captured panel is a child of the view, and the
        // text that was selected on opening is replaced by the result.
        panel->showSheetOnWindow(this, selected, [this, panel](int returnCode) {
            if (returnCode == VLInsertionSheet::InsertReturnCode)
                insertCommandText(panel->markdownText());
        });
        return;
    }
    VLHTMLLinkPanel *panel = linkPanel();
    panel->showSheetOnWindow(this, selected, [this, panel](int returnCode) {
        if (returnCode != VLInsertionSheet::InsertReturnCode)
            return;
        // If the link has no text of its own, insertElement uses the selection as its value.
        insertTag(panel->linkTag());
        setUndoActionName(tr("Insert Link"));
    });
}

VLHTMLImagePanel *VLHTMLTextView::imagePanel()
{
    if (!m_imagePanel)
        m_imagePanel = new VLHTMLImagePanel(this);
    return m_imagePanel;
}

VLMarkdownImagePanel *VLHTMLTextView::markdownImagePanel()
{
    if (!m_markdownImagePanel)
        m_markdownImagePanel = new VLMarkdownImagePanel(this);
    return m_markdownImagePanel;
}

void VLHTMLTextView::insertImage()
{
    VLHTMLImagePanel *panel = m_useMarkdown ? markdownImagePanel() : imagePanel();
    // Copied so that the handler's cast matches the panel that was opened, even if the Markdown
    // setting changes while the sheet is up.
    const bool markdown = m_useMarkdown;
    panel->showSheetOnWindow(this, selectedSourceText(), [this, panel, markdown](int returnCode) {
        if (returnCode == VLInsertionSheet::InsertReturnCode) {
            if (markdown)
                insertCommandText(static_cast<VLMarkdownImagePanel *>(panel)->markdownText());
            else
                insertTag(panel->imageTag());
            setUndoActionName(tr("Insert Image"));
        } else if (returnCode == VLInsertionSheet::UploadReturnCode) {
            // Upload ends the sheet without inserting; the file chosen next goes to the delegate.
            showOpenPanelToUploadImage();
        }
    });
}

void VLHTMLTextView::uploadAndInsertFile()
{
    chooseFileToUpload(false);
}

void VLHTMLTextView::showOpenPanelToUploadImage()
{
    chooseFileToUpload(true);
}

void VLHTMLTextView::chooseFileToUpload(bool imagesOnly)
{
    VLOpenPanel::Request request;
    request.window = this;
    request.imagesOnly = imagesOnly;
    // The view may be destroyed before a file is chosen, so the callback holds a QPointer that
    // turns null in that case. An empty path or a missing delegate ends the request without
    // effect.
    VLOpenPanel::chooseFile(request, [view = QPointer<VLHTMLTextView>(this)](const QString &path) {
        if (view && !path.isEmpty() && view->m_delegate)
            view->m_delegate->textViewDidChooseFileToUpload(view, path);
    });
}

// Takes the address from the first form present: a web link, which can bring a title, then text,
// then a URL list. Only the first entry is used.
void VLHTMLTextView::pasteLink()
{
    const QMimeData *data = QApplication::clipboard()->mimeData();
    if (!data)
        return;
    QString address;
    QString title;
    if (const QVector<VLWebLinkDragData::WebLink> links = VLWebLinkDragData::webLinks(*data); !links.isEmpty()) {
        address = links.first().url;
        title = links.first().title;
    } else if (data->hasText()) {
        address = data->text();
    } else if (data->hasUrls() && !data->urls().isEmpty()) {
        address = data->urls().first().toString(QUrl::FullyEncoded);
    } else {
        return;
    }
    // Applies to all three sources, since each can hold any scheme. A refused address leaves the
    // text unchanged and is not written to the log.
    if (!VLLinkAddressSafety::isPublishableLinkAddress(address)) {
        VLLog::log("Paste Link refused an address whose scheme could run code in a reader's browser");
        return;
    }

    // With a selection the title is left out so that insertElement wraps the selected words: with
    // "our report" selected, a copied link titled "News" reads "our report".
    VLHTMLTag link = linkTagForAddress(address, textCursor().hasSelection() ? QString() : title);
    QVariantMap attributes = link.attributes();
    // QVariantMap sorts by key, which would put rel before target. The separate list keeps href,
    // target, rel.
    QStringList order = link.attributeOrder();
    const VLUserDefaults &defaults = VLUserDefaults::standardUserDefaults();
    const QString target = defaults.stringForKey(EditorDefaultLinkTargetKey);
    if (!target.isEmpty()) {
        attributes.insert(QStringLiteral("target"), target);
        order.append(QStringLiteral("target"));
    }
    const QString rel = defaults.stringForKey(EditorDefaultLinkRelAttributeKey);
    if (!rel.isEmpty()) {
        attributes.insert(QStringLiteral("rel"), rel);
        order.append(QStringLiteral("rel"));
    }
    link.setAttributes(attributes);
    link.setAttributeOrder(order);
    insertTag(link);
    setUndoActionName(tr("Paste Link"));
}

// Paragraph tags are added only to the copy on the clipboard; the description stays as written.
void VLHTMLTextView::copyHTML()
{
    QString text = selectedSourceText();
    if (VLUserDefaults::standardUserDefaults().boolForKey(AutoFormatHTMLDescriptionKey))
        text = VLString::stringByAddingHTMLParagraphsAndLineBreaks(text);
    QApplication::clipboard()->setText(text);
}

// Decides whether a command is enabled. tagCode matters only for insertHTML, and an action not
// named here counts as enabled.
bool VLHTMLTextView::validateAction(const QByteArray &action, int tagCode) const
{
    const bool editable = !isReadOnly();
    if (action == "pasteLink") {
        const QMimeData *data = QApplication::clipboard()->mimeData();
        // Looks only at the kinds of data present; pasteLink judges the address itself when it
        // runs.
        return editable && data && (data->hasText() || data->hasUrls());
    }
    if (action == "copyHTML")
        return editable && textCursor().hasSelection();
    if (action == "insertHTML")
        return editable && (!m_useMarkdown || VLHTMLTag::tagCodeAppropriateForMarkdown(tagCode));
    if (action == "insertLink" || action == "insertImage" || action == "insertTag" ||
        action == "uploadAndInsertFile" || action == "insertWordPressReadMoreLink")
        return editable;
    return true;
}

// The returned menu belongs to the caller; contextMenuEvent lets it delete itself on closing.
QMenu *VLHTMLTextView::menuForEvent(const QPoint &position)
{
    QMenu *menu = createStandardContextMenu(position);
    if (!isReadOnly())
        addEditingItemsToMenu(menu);
    return menu;
}

void VLHTMLTextView::addEditingItemsToMenu(QMenu *menu)
{
    // Each new item goes in front of this one, so the items appear in the order of the calls,
    // above the standard ones. For an empty menu value(0) is null, and insertAction then appends.
    QAction *first = menu->actions().value(0);
    const auto addItem = [this, menu, first](const QString &title, const QByteArray &action) {
        auto *item = new QAction(title, menu);
        item->setEnabled(validateAction(action));
        connect(item, &QAction::triggered, this, [this, action] {
            // The method is looked up by name at run time, so each string passed to addItem has to
            // match an invokable method exactly; the compiler does not check it.
            QMetaObject::invokeMethod(this, action.constData());
        });
        menu->insertAction(first, item);
    };
    addItem(tr("Insert Link..."), "insertLink");
    addItem(tr("Insert Image..."), "insertImage");
    addItem(tr("Upload and Insert..."), "uploadAndInsertFile");
    menu->insertSeparator(first);
    addItem(tr("Copy HTML"), "copyHTML");
    addItem(tr("Paste Link"), "pasteLink");
    menu->insertSeparator(first);
}

void VLHTMLTextView::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu *menu = menuForEvent(event->pos());
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // popup() returns at once while the menu is still open, so the menu cannot be deleted here.
    menu->popup(event->globalPos());
}

bool VLHTMLTextView::canInsertFromMimeData(const QMimeData *source) const
{
    // Accepts drags that carry only one of the two link types, which the base class may not take,
    // so that dropEvent gets to see them.
    return source->hasFormat(VLWebLinkDragData::WebLinkType) || source->hasFormat(VLWebLinkDragData::NamedURLType) ||
           VLTextView::canInsertFromMimeData(source);
}

// The delegate comes first, then the view's own link handling, then the base class. A delegate
// that stops the drop but returns no result leaves it to the next two.
void VLHTMLTextView::dropEvent(QDropEvent *event)
{
    const QMimeData *data = event->mimeData();
    if (m_delegate && !m_delegate->textViewShouldPerformDragOperation(this, data)) {
        if (const std::optional<bool> performed = m_delegate->textViewPerformDragOperation(this, data)) {
            if (*performed)
                event->acceptProposedAction();
            else
                event->ignore();
            return;
        }
    }
    if (data->hasFormat(VLWebLinkDragData::WebLinkType) || data->hasFormat(VLWebLinkDragData::NamedURLType)) {
        const QTextCursor dropCursor = cursorForPosition(event->position().toPoint());
        const QTextCursor previous = textCursor();
        // performLinkDrop inserts at the view's cursor, so that moves to the drop point first. The
        // drop cursor has no selection, which keeps selected text elsewhere from being replaced.
        setTextCursor(dropCursor);
        if (performLinkDrop(*data)) {
            event->acceptProposedAction();
            return;
        }
        // The drop was not taken as a link, so the user's cursor and selection are restored before
        // the base class handles it.
        setTextCursor(previous);
    }
    VLTextView::dropEvent(event);
}

// Returns whether the drop is dealt with, not whether something was inserted. False passes it on
// to the base class.
bool VLHTMLTextView::performLinkDrop(const QMimeData &data)
{
    const QVector<VLWebLinkDragData::WebLink> links = VLWebLinkDragData::webLinks(data);
    if (!links.isEmpty()) {
        QTextCursor cursor = textCursor();
        // Spans the loop, so the edit blocks that insertElement opens for each link nest inside
        // this one.
        cursor.beginEditBlock();
        bool inserted = false;
        for (const VLWebLinkDragData::WebLink &link : links) {
            if (!VLLinkAddressSafety::isPublishableLinkAddress(link.url)) {
                VLLog::log("A dropped link was left out: its scheme could run code in a reader's browser");
                continue;
            }
            // Each link stands after the previous one, never inside it.
            if (inserted)
                insertCommandText(QStringLiteral(" "));
            // insertElement leaves the cursor before the end tag, four characters from the end for
            // an "a" element. Moving it to the returned end puts the next space and link behind
            // this one.
            const qsizetype end = insertElement(linkTagForAddress(link.url, link.title));
            QTextCursor after = textCursor();
            after.setPosition(int(end));
            setTextCursor(after);
            inserted = true;
        }
        cursor.endEditBlock();
        if (inserted)
            setUndoActionName(tr("Insert Link"));
        // Also true when every link was left out; false would let the base class insert the same
        // data as text.
        return true;
    }

    const std::optional<VLWebLinkDragData::WebLink> named = VLWebLinkDragData::namedURL(data);
    // Only the types are logged: the values may be private.
    VLLog::log("Dropped types: %@", data.formats().join(QStringLiteral(", ")));
    // Without a title or an address starting with "http" this is not treated as a named link, and
    // the base class gets the drop. A refused address below returns true instead, which ends the
    // drop with nothing inserted.
    if (!named || named->title.isEmpty() || !named->url.startsWith(QLatin1String("http")))
        return false;
    if (!VLLinkAddressSafety::isPublishableLinkAddress(named->url))
        return true;
    insertElement(linkTagForAddress(named->url, named->title));
    return true;
}
