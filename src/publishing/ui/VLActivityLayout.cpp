/*
 * Keeps each row's top equal to the sum of the heights above it, so a change re-places only the
 * rows below it.
 */
#include "VLActivityLayout.h"

qsizetype VLActivityLayout::appendRow(int height)
{
    m_tops.append(m_totalHeight);
    m_heights.append(height);
    m_totalHeight += height;
    return m_heights.size() - 1;
}

void VLActivityLayout::removeRow(qsizetype index)
{
    m_totalHeight -= m_heights.at(index);
    m_heights.removeAt(index);
    m_tops.removeAt(index);
    placeRowsFrom(index);
}

void VLActivityLayout::setRowHeight(qsizetype index, int height)
{
    m_totalHeight += height - m_heights.at(index);
    m_heights[index] = height;
    // With three rows of 74, growing row 0 to 84 moves the tops from 0, 74, 148 to 0, 84, 158.
    placeRowsFrom(index + 1);
}

void VLActivityLayout::placeRowsFrom(qsizetype index)
{
    int top = index > 0 ? m_tops.at(index - 1) + m_heights.at(index - 1) : 0;
    for (qsizetype row = index; row < m_heights.size(); ++row) {
        m_tops[row] = top;
        top += m_heights.at(row);
    }
}
