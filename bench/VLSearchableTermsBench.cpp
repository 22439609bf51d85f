// The words a pane's search matches: `searchableTerms` of a section stack's sections, 20 sections of 10
// fields each (labels, line edits, a combo box, a button with a menu), against a bare recursive walk over
// the same widgets that collects the same texts without removing repeats.
//
// Run: build/bench/velmor_bench --benchmark_filter=SearchableTerms
#include "controls/VLDisclosureItemView.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

// Sections whose details hold `fieldCount` fields, every fifth a combo box and every seventh a button.
std::vector<std::unique_ptr<VLDisclosureItemView>> searchBenchSections(int sectionCount, int fieldCount)
{
    // Every section gets the same pattern of fields. With 10 fields, 0 and 5 are combo boxes, 7 is
    // a button and the other seven are line edits, each beside a label. That gives 10 labels, 6
    // combo entries, 3 button texts and 7 values; with the title, 27 texts a section.
    std::vector<std::unique_ptr<VLDisclosureItemView>> sections;
    for (int section = 0; section < sectionCount; ++section) {
        auto *detail = new QWidget;
        for (int field = 0; field < fieldCount; ++field) {
            auto *group = new QWidget(detail);
            new QLabel(QStringLiteral("Label %1.%2").arg(section).arg(field), group);
            // The test for 5 comes first, so field 0, which both numbers divide, becomes a combo
            // box. With fewer than 8 fields there is no button at all.
            if (field % 5 == 0) {
                auto *combo = new QComboBox(group);
                combo->addItems({QStringLiteral("English"), QStringLiteral("German"), QStringLiteral("French")});
            } else if (field % 7 == 0) {
                auto *button = new QPushButton(QStringLiteral("Choose %1").arg(field), group);
                auto *menu = new QMenu(button);
                menu->addAction(QStringLiteral("Upload"));
                menu->addAction(QStringLiteral("Remove"));
                button->setMenu(menu);
            } else {
                new QLineEdit(QStringLiteral("Value %1.%2").arg(section).arg(field), group);
            }
        }
        auto item = std::make_unique<VLDisclosureItemView>();
        item->setTitle(QStringLiteral("Section %1").arg(section));
        item->setDetailView(detail);
        sections.push_back(std::move(item));
    }
    return sections;
}

// Appends in child order and keeps repeats: the three languages go in once for each combo box.
// Labels, line edits, combo boxes and buttons end the descent, so their inner widgets add nothing;
// other widgets are only entered.
void bareWalk(const QObject *object, QStringList &texts)
{
    for (const QObject *child : object->children()) {
        if (const auto *label = qobject_cast<const QLabel *>(child))
            texts.append(label->text());
        else if (const auto *lineEdit = qobject_cast<const QLineEdit *>(child))
            texts.append(lineEdit->text());
        else if (const auto *combo = qobject_cast<const QComboBox *>(child)) {
            for (int index = 0; index < combo->count(); ++index)
                texts.append(combo->itemText(index));
        } else if (const auto *button = qobject_cast<const QPushButton *>(child)) {
            texts.append(button->text());
            // The menu is a child of the button, which the walk does not enter, so its texts are
            // read from its actions here.
            for (const QAction *action : button->menu()->actions())
                texts.append(action->text());
        } else if (qobject_cast<const QWidget *>(child)) {
            bareWalk(child, texts);
        }
    }
}

void searchableTermsBench(benchmark::State &state, int sectionCount, int fieldCount)
{
    // Built before the timed loop, so making the widgets does not count towards the result.
    const auto sections = searchBenchSections(sectionCount, fieldCount);
    qsizetype terms = 0;
    for (auto _ : state) {
        // Starting again from zero makes the counter show one pass, whatever number of iterations
        // the library picks.
        terms = 0;
        for (const auto &section : sections)
            terms += section->searchableTerms().size();
        benchmark::DoNotOptimize(terms);
    }
    state.counters["terms"] = double(terms);
}

void bareWalkBench(benchmark::State &state, int sectionCount, int fieldCount)
{
    const auto sections = searchBenchSections(sectionCount, fieldCount);
    qsizetype texts = 0;
    for (auto _ : state) {
        texts = 0;
        for (const auto &section : sections) {
            // The title is not part of the detail view, so the walk would miss it; it is put in
            // first.
            QStringList collected{section->title()};
            bareWalk(section->detailView(), collected);
            texts += collected.size();
        }
        benchmark::DoNotOptimize(texts);
    }
    state.counters["texts"] = double(texts);
}

void BM_SearchableTerms(benchmark::State &state)
{
    searchableTermsBench(state, 20, 10);
}

void BM_SearchableTermsBareWalk(benchmark::State &state)
{
    // The sizes must match those of BM_SearchableTerms, or the two times can't be compared. Here
    // the builder yields 20 × 27 = 540 texts.
    bareWalkBench(state, 20, 10);
}

void BM_SearchableTermsTiny(benchmark::State &state)
{
    // Three fields give one combo box and two line edits: with labels and title 9 texts a section,
    // 18 in all.
    searchableTermsBench(state, 2, 3);
}

void BM_SearchableTermsBareWalkTiny(benchmark::State &state)
{
    bareWalkBench(state, 2, 3);
}

} // namespace

BENCHMARK(BM_SearchableTerms)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SearchableTermsBareWalk)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SearchableTermsTiny)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SearchableTermsBareWalkTiny)->Unit(benchmark::kMicrosecond);
