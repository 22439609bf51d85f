#include "VLHTMLSyntaxHighlighter.h"

#include "editing/VLEditorTheme.h"
#include "platform/VLSpellChecker.h"

#include <QTextBlock>
#include <QTextDocument>

namespace {

// A block's misspelt words, kept with the text and the checker that found them.
struct VLMisspelledWordsOfBlock : QTextBlockUserData
{
    const VLSpellChecker *checker = nullptr;
    QString text;
    QList<VLSpellChecker::WordRange> words;
};

} // namespace

VLHTMLSyntaxHighlighter::VLHTMLSyntaxHighlighter(QObject *parent)
    : QSyntaxHighlighter(parent)
{
}

void VLHTMLSyntaxHighlighter::attachToDocument(QTextDocument *document)
{
    // Connected before the base class connects itself, so the runs have moved when it redraws the block.
    connect(document, &QTextDocument::contentsChange, this,
            &VLHTMLSyntaxHighlighter::documentContentsDidChange);
    setDocument(document);
}

void VLHTMLSyntaxHighlighter::setTheme(const VLEditorTheme &theme)
{
    m_tagFormat.setForeground(theme.tagsColor());
    m_nameFormat.setForeground(theme.tagAttributesColor());
    m_valueFormat.setForeground(theme.tagValuesColor());
    m_formatsChanged = true;
}

void VLHTMLSyntaxHighlighter::colorWholeText()
{
    QTextDocument *text = document();
    if (!text)
        return;
    m_coloring = true;
    const std::vector<VLHTMLSyntaxRuns::Run> previous = m_runs.colorText(text->toPlainText());
    if (m_formatsChanged) {
        redrawAll();
        return;
    }
    // Every block already shows the runs it had; laying out again only those whose runs changed is what
    // keeps a pass over a long text about as cheap as its scan.
    const bool modified = text->isModified();
    QTextBlock redrawn;
    for (const auto &[from, to] : VLHTMLSyntaxRuns::changedRanges(previous, m_runs.runs())) {
        QTextBlock block = text->findBlock(int(from));
        if (block == redrawn)
            block = block.next();
        for (; block.isValid() && block.position() < to; block = block.next()) {
            rehighlightBlock(block);
            redrawn = block;
        }
    }
    text->setModified(modified);
}

void VLHTMLSyntaxHighlighter::colorRange(qsizetype from, qsizetype length)
{
    QTextDocument *text = document();
    if (!text || length <= 0)
        return;
    m_coloring = true;
    m_runs.colorRange(text->toPlainText(), from, length);
    const QTextBlock last = text->findBlock(int(from + length - 1));
    const bool modified = text->isModified();
    for (QTextBlock block = text->findBlock(int(from)); block.isValid(); block = block.next()) {
        rehighlightBlock(block);
        if (block == last)
            break;
    }
    text->setModified(modified);
}

void VLHTMLSyntaxHighlighter::removeColoring()
{
    m_coloring = false;
    m_runs.clear();
    redrawAll();
}

void VLHTMLSyntaxHighlighter::redrawAll()
{
    if (!document())
        return;
    // A document without undo of its own counts new layout formats as a change; they are none.
    const bool modified = document()->isModified();
    rehighlight();
    document()->setModified(modified);
    m_formatsChanged = false;
}

void VLHTMLSyntaxHighlighter::setSpellChecker(const VLSpellChecker *checker, SpellingQuestion mayMarkWordAt)
{
    m_spellChecker = checker;
    m_mayMarkWordAt = std::move(mayMarkWordAt);
    redrawAll();
}

void VLHTMLSyntaxHighlighter::highlightBlock(const QString &text)
{
    const qsizetype blockStart = currentBlock().position();
    const qsizetype blockEnd = blockStart + text.size();
    const auto &runs = m_runs.runs();
    for (auto run = m_runs.firstRunEndingAfter(blockStart); run != runs.cend() && run->start < blockEnd; ++run) {
        const qsizetype start = std::max(run->start, blockStart);
        const qsizetype end = std::min(run->end, blockEnd);
        const QTextCharFormat &format = run->kind == VLHTMLSyntaxScanner::SpanKind::Tag ? m_tagFormat
                                        : run->kind == VLHTMLSyntaxScanner::SpanKind::AttributeName
                                            ? m_nameFormat
                                            : m_valueFormat;
        setFormat(int(start - blockStart), int(end - start), format);
    }
    if (m_spellChecker)
        markMisspelledWords(text, blockStart);
}

void VLHTMLSyntaxHighlighter::markMisspelledWords(const QString &text, qsizetype blockStart)
{
    auto *misspelled = static_cast<VLMisspelledWordsOfBlock *>(currentBlockUserData());
    if (!misspelled) {
        misspelled = new VLMisspelledWordsOfBlock;
        setCurrentBlockUserData(misspelled);
    }
    if (misspelled->checker != m_spellChecker || misspelled->text != text) {
        misspelled->checker = m_spellChecker;
        misspelled->text = text;
        misspelled->words = m_spellChecker->misspelledWordRanges(text);
    }
    for (const VLSpellChecker::WordRange &word : std::as_const(misspelled->words)) {
        if (m_mayMarkWordAt && !m_mayMarkWordAt(blockStart + word.start))
            continue;
        // Each character keeps its colour and gains the underline.
        for (qsizetype index = word.start; index < word.start + word.length; ++index) {
            QTextCharFormat marked = format(int(index));
            marked.setUnderlineStyle(QTextCharFormat::SpellCheckUnderline);
            marked.setUnderlineColor(Qt::red);
            setFormat(int(index), 1, marked);
        }
    }
}

void VLHTMLSyntaxHighlighter::documentContentsDidChange(int position, int removed, int added)
{
    // A text replaced whole, as a host sets it, is scanned at once: its blocks are laid out in their colours
    // the first time, not plain and then again at the next pass.
    if (m_coloring && position == 0 && added >= document()->characterCount() - 1)
        m_runs.colorText(document()->toPlainText());
    else
        m_runs.textDidChange(position, removed, added);
}
