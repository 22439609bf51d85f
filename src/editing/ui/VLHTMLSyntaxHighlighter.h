#pragma once

#include "editing/VLHTMLSyntaxRuns.h"

#include <QSyntaxHighlighter>
#include <QTextCharFormat>

#include <functional>

class VLEditorTheme;
class VLSpellChecker;

// Draws the runs of the last colouring pass onto the blocks of a description. The colours are layout
// formats, never part of the text: colouring adds no undo step and leaves the document unmodified. A
// block is drawn from the kept runs without a rescan, so redrawing after a typed letter costs one lookup;
// a whole pass lays out again only the blocks whose runs it changed, and a text replaced whole is scanned
// before its blocks are first drawn.
// Misspelt words are underlined the same way; a block's words are checked again only when its text changed.
// A highlighter that never colours only underlines, as over the tweet text.
class VLHTMLSyntaxHighlighter : public QSyntaxHighlighter
{
    Q_OBJECT

public:
    explicit VLHTMLSyntaxHighlighter(QObject *parent = nullptr);

    // Attaches to the document; the runs follow its edits from then on, ahead of the redrawing.
    void attachToDocument(QTextDocument *document);
    void setTheme(const VLEditorTheme &theme);

    // Rescans the whole text and redraws the blocks whose colours changed (every block after a new theme).
    void colorWholeText();
    // Rescans the characters [from, from + length) on their own and redraws their blocks.
    void colorRange(qsizetype from, qsizetype length);
    // Forgets every colour and redraws.
    void removeColoring();

    const VLHTMLSyntaxRuns &runs() const { return m_runs; }

    // Whether the word starting at the position may be marked as misspelt.
    using SpellingQuestion = std::function<bool(qsizetype position)>;
    // Underlines the words the checker does not know, where the question allows; a null checker marks
    // none. Redraws every block.
    void setSpellChecker(const VLSpellChecker *checker, SpellingQuestion mayMarkWordAt);
    // The question answers otherwise from now on: the next whole pass draws every block again.
    void spellingQuestionDidChange() { m_formatsChanged = true; }

protected:
    void highlightBlock(const QString &text) override;

private:
    void documentContentsDidChange(int position, int removed, int added);
    // Draws every block again, leaving the document's modified flag as it was.
    void redrawAll();
    void markMisspelledWords(const QString &text, qsizetype blockStart);

    VLHTMLSyntaxRuns m_runs;
    QTextCharFormat m_tagFormat;
    QTextCharFormat m_nameFormat;
    QTextCharFormat m_valueFormat;
    const VLSpellChecker *m_spellChecker = nullptr;
    SpellingQuestion m_mayMarkWordAt;
    // The text is coloured: runs are kept up to date until coloring is removed.
    bool m_coloring = false;
    // The formats differ from those the blocks were drawn with, so every block needs drawing again.
    bool m_formatsChanged = true;
};
