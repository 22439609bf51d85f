#pragma once

#include <QList>

// Where the rows of the activity window go: stacked from the top in the order they were added, every
// second one on the alternating background, the content as high as the rows together. Placing a row
// touches only the rows below it, so that adding one to a long list costs no more than adding the first.
class VLActivityLayout
{
public:
    // A new row's height; a job that has already failed gets room for its error at once.
    static constexpr int RowHeight = 74;
    static constexpr int ErrorRowHeight = 84;
    // The content's height without rows.
    static constexpr int EmptyContentHeight = 74;

    static int initialRowHeight(bool jobIsError) { return jobIsError ? ErrorRowHeight : RowHeight; }
    static bool drawsAlternatingBackground(qsizetype index) { return index % 2 == 1; }

    qsizetype count() const { return m_heights.size(); }
    // Appends a row below the last one and answers its index.
    qsizetype appendRow(int height);
    // The rows below move up into its place.
    void removeRow(qsizetype index);
    // The rows below move by the difference.
    void setRowHeight(qsizetype index, int height);

    int rowTop(qsizetype index) const { return m_tops.at(index); }
    int rowHeight(qsizetype index) const { return m_heights.at(index); }
    // The sum of the row heights, or EmptyContentHeight without rows.
    int contentHeight() const { return m_heights.isEmpty() ? EmptyContentHeight : m_totalHeight; }

private:
    void placeRowsFrom(qsizetype index);

    QList<int> m_heights;
    QList<int> m_tops;
    int m_totalHeight = 0;
};
