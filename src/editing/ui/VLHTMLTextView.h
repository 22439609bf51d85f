#pragma once

#include "controls/VLTextView.h"
#include "editing/VLHTMLTag.h"
#include "platform/VLNotificationCenter.h"

#include <QFont>
#include <QTimer>

#include <memory>

class QMenu;
class VLEditorTheme;
class VLHTMLImagePanel;
class VLHTMLLinkPanel;
class VLMarkdownImagePanel;
class VLMarkdownLinkPanel;
class VLHTMLSyntaxHighlighter;
class VLHTMLTextViewDelegate;

// The text view in which item descriptions (and other HTML snippets) are written as HTML or Markdown
// source. Tags are coloured in the editor theme of the program's appearance; elements, pasted links and
// dropped links are inserted as HTML, or as Markdown where the element has a Markdown form. Spelling is
// checked as the user types while "VLAutoCheckSpelling" is on, with the dictionary of the user's locale;
// the delegate keeps the marks out of markup. Its commands are undone through the window's undo manager,
// each as a step of its own with the command's name.
class VLHTMLTextView : public VLTextView
{
    Q_OBJECT
    Q_PROPERTY(bool showSyntaxColoring READ showSyntaxColoring WRITE setShowSyntaxColoring)
    Q_PROPERTY(bool useMarkdown READ useMarkdown WRITE setUseMarkdown)

public:
    // How long after an edit of other than one character the whole text is coloured again.
    static constexpr int SyntaxColoringDelayMilliseconds = 100;

    explicit VLHTMLTextView(QWidget *parent = nullptr);
    ~VLHTMLTextView() override;

    VLHTMLTextViewDelegate *delegate() const { return m_delegate; }
    // The delegate answers where misspelt words may be marked; the next pass marks them by its answers.
    void setDelegate(VLHTMLTextViewDelegate *delegate);

    bool showSyntaxColoring() const { return m_showSyntaxColoring; }
    void setShowSyntaxColoring(bool show);
    bool useMarkdown() const { return m_useMarkdown; }
    void setUseMarkdown(bool useMarkdown) { m_useMarkdown = useMarkdown; }
    const VLEditorTheme &theme() const { return *m_theme; }

    // Colours the whole text again; hosts call it after they replace the text.
    void updateSyntaxColoring();
    // Colours the characters of the blocks on screen only.
    void updateSyntaxColoringInVisible();
    // Colours the whole text shortly, unless a pass is already pending: later edits do not delay it.
    void timedUpdateSyntaxColoring();
    bool isSyntaxColoringPending() const { return m_syntaxTimer.isActive(); }
    // Whether the last colouring pass found the character inside a tag.
    bool isInsideTag(qsizetype position) const;

    // Misspelt words are underlined; without a dictionary for the user's locale nothing is marked.
    bool isContinuousSpellCheckingEnabled() const { return m_continuousSpellChecking; }
    void setContinuousSpellCheckingEnabled(bool enabled);

    // The selected source with paragraph separators as line breaks.
    QString selectedSourceText() const;
    // The link sheets, made on first use.
    VLHTMLLinkPanel *linkPanel();
    VLMarkdownLinkPanel *markdownLinkPanel();
    // The image sheets, made on first use.
    VLHTMLImagePanel *imagePanel();
    VLMarkdownImagePanel *markdownImagePanel();
    // Whether the command (a slot's name) may run now; insertHTML also asks for the element's code.
    bool validateAction(const QByteArray &action, int tagCode = 0) const;
    // The context menu: the standard items, below the view's own commands while it is editable. The
    // caller owns it.
    QMenu *menuForEvent(const QPoint &position);

public slots:
    // Inserts the element around the selection, or at the caret with the caret inside it.
    void insertTag(VLHTMLTag tag);
    // Inserts a copy of the element registered under the sender's code (its data, or its "tag" property).
    void insertHTML(QObject *sender);
    void insertWordPressReadMoreLink();
    // Shows the link sheet for the selection and inserts what it makes.
    void insertLink();
    // Shows the image sheet for the selection and inserts what it makes.
    void insertImage();
    // Asks for a file to upload and hands it to the delegate, which uploads it and links it in.
    void uploadAndInsertFile();
    void showOpenPanelToUploadImage();
    // Makes a link from the clipboard's web link, text or address.
    void pasteLink();
    // Copies the selected source as plain text, as HTML paragraphs when the user wants them.
    void copyHTML();

signals:
    // A colouring pass ran over the characters [from, from + length).
    void syntaxColoringDidRun(qsizetype from, qsizetype length);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void dropEvent(QDropEvent *event) override;

private:
    void reloadTheme();
    void applyTheme();
    void applyEditorFont();
    void colorRange(qsizetype from, qsizetype length);
    void documentContentsDidChange(int position, int removed, int added);
    void textDidChange();
    // Inserts the element as insertTag does and answers the position behind it.
    qsizetype insertElement(VLHTMLTag tag);
    // Replaces the selection by the text as an undo step of its own.
    void insertCommandText(const QString &text);
    // Names the undo step the last command made.
    void setUndoActionName(const QString &name);
    bool performLinkDrop(const QMimeData &data);
    void addEditingItemsToMenu(QMenu *menu);

    void chooseFileToUpload(bool imagesOnly);

    VLHTMLTextViewDelegate *m_delegate = nullptr;
    VLHTMLLinkPanel *m_linkPanel = nullptr;
    VLMarkdownLinkPanel *m_markdownLinkPanel = nullptr;
    VLHTMLImagePanel *m_imagePanel = nullptr;
    VLMarkdownImagePanel *m_markdownImagePanel = nullptr;
    VLHTMLSyntaxHighlighter *m_highlighter = nullptr;
    std::shared_ptr<VLEditorTheme> m_theme;
    QFont m_defaultFont;
    QTimer m_syntaxTimer;
    bool m_showSyntaxColoring = false;
    bool m_useMarkdown = false;
    qsizetype m_editedPosition = -1;
    qsizetype m_editedLength = 0;
    VLNotificationCenter::Token m_themeObserver = 0;
    VLNotificationCenter::Token m_defaultsObserver = 0;
    bool m_continuousSpellChecking = false;
};
