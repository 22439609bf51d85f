#include "VLHTMLSyntaxHighlighter.h"

#include "editing/VLEditorTheme.h"

#include <QTextBlock>
#include <QTextDocument>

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
}

void VLHTMLSyntaxHighlighter::colorWholeText()
{
    if (!document())
        return;
    m_runs.colorText(document()->toPlainText());
    rehighlight();
}

void VLHTMLSyntaxHighlighter::colorRange(qsizetype from, qsizetype length)
{
    QTextDocument *text = document();
    if (!text || length <= 0)
        return;
    m_runs.colorRange(text->toPlainText(), from, length);
    const QTextBlock last = text->findBlock(int(from + length - 1));
    for (QTextBlock block = text->findBlock(int(from)); block.isValid(); block = block.next()) {
        rehighlightBlock(block);
        if (block == last)
            break;
    }
}

void VLHTMLSyntaxHighlighter::removeColoring()
{
    m_runs.clear();
    rehighlight();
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
}

void VLHTMLSyntaxHighlighter::documentContentsDidChange(int position, int removed, int added)
{
    m_runs.textDidChange(position, removed, added);
}
