// The description view's tag colouring on 100 KB and 1 MB of HTML: the scan against a bare loop that only
// finds every "<" and ">", a full pass against QTextDocument::setPlainText of the same text, the text
// replaced and coloured against replaced uncoloured, and a letter typed into 100 KB with colouring on
// against colouring off.
#include "editing/VLHTMLSyntaxScanner.h"
#include "editing/ui/VLHTMLTextView.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTextDocument>

#include <benchmark/benchmark.h>

namespace {

constexpr qint64 TinyHTMLSize = 2 * 1024;

QString sampleHTML(qint64 size)
{
    const QString paragraph = QStringLiteral(
        "<p class=\"intro\">A paragraph with <a href=\"https://example.com/a?b=1\" title='Example'>a link</a>, "
        "<strong>bold</strong> text, a < b comparison, <img src=\"a.png\" alt=\"\" width=50> and "
        "<!-- a comment -->.</p>\n");
    QString text;
    while (text.size() < size)
        text += paragraph;
    text.truncate(size);
    return text;
}

void BM_HTMLScan(benchmark::State &state)
{
    const QString text = sampleHTML(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(VLHTMLSyntaxScanner::scan(text));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

// What any colouring must at least do: visit every character and note the angle brackets.
void BM_HTMLBareBracketLoop(benchmark::State &state)
{
    const QString text = sampleHTML(state.range(0));
    for (auto _ : state) {
        QVector<qsizetype> brackets;
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text[i] == u'<' || text[i] == u'>')
                brackets.append(i);
        }
        benchmark::DoNotOptimize(brackets);
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_HTMLFullColoringPass(benchmark::State &state)
{
    VLHTMLTextView view;
    view.setPlainText(sampleHTML(state.range(0)));
    for (auto _ : state)
        view.updateSyntaxColoring();
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

// The pass that follows a host's replacing the text, which finds every block's colours new.
void BM_HTMLColoringAfterReplacingTheText(benchmark::State &state)
{
    const QString text = sampleHTML(state.range(0));
    VLHTMLTextView view;
    for (auto _ : state) {
        view.setPlainText(text);
        view.updateSyntaxColoring();
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

// The same replacement with colouring off.
void BM_HTMLReplacingTheTextUncolored(benchmark::State &state)
{
    const QString text = sampleHTML(state.range(0));
    VLHTMLTextView view;
    view.setShowSyntaxColoring(false);
    for (auto _ : state)
        view.setPlainText(text);
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_HTMLSetPlainText(benchmark::State &state)
{
    const QString text = sampleHTML(state.range(0));
    QTextDocument document;
    for (auto _ : state)
        document.setPlainText(text);
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

// A letter typed in the middle of the text; the view shows what it holds, as it does for the user.
void typeLetters(benchmark::State &state, bool coloring)
{
    VLHTMLTextView view;
    view.resize(600, 400);
    view.show();
    view.setPlainText(sampleHTML(state.range(0)));
    view.setShowSyntaxColoring(coloring);
    view.updateSyntaxColoring();
    QTextCursor cursor = view.textCursor();
    cursor.setPosition(int(state.range(0) / 2));
    view.setTextCursor(cursor);
    view.ensureCursorVisible();
    for (auto _ : state) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
        QApplication::sendEvent(&view, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
        QApplication::sendEvent(&view, &release);
    }
}

void BM_HTMLTypeLetterColored(benchmark::State &state)
{
    typeLetters(state, true);
}

void BM_HTMLTypeLetterUncolored(benchmark::State &state)
{
    typeLetters(state, false);
}

} // namespace

BENCHMARK(BM_HTMLScan)->Arg(100 * 1024)->Arg(1024 * 1024);
BENCHMARK(BM_HTMLBareBracketLoop)->Arg(100 * 1024)->Arg(1024 * 1024);
BENCHMARK(BM_HTMLFullColoringPass)->Arg(100 * 1024)->Arg(1024 * 1024)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HTMLSetPlainText)->Arg(100 * 1024)->Arg(1024 * 1024)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HTMLColoringAfterReplacingTheText)->Arg(100 * 1024)->Arg(1024 * 1024)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HTMLReplacingTheTextUncolored)->Arg(100 * 1024)->Arg(1024 * 1024)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HTMLTypeLetterColored)->Arg(100 * 1024)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HTMLTypeLetterUncolored)->Arg(100 * 1024)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HTMLScan)->Name("BM_HTMLScanTiny")->Arg(TinyHTMLSize)->Iterations(1);
BENCHMARK(BM_HTMLFullColoringPass)->Name("BM_HTMLFullColoringPassTiny")->Arg(TinyHTMLSize)->Iterations(1);
BENCHMARK(BM_HTMLTypeLetterColored)->Name("BM_HTMLTypeLetterTiny")->Arg(TinyHTMLSize)->Iterations(1);
