/*
 * Moves a position forward through one line of bytes it does not own; each move answers whether a
 * byte is left at the new position, so a parser can stop at the first false.
 */
#include "servers/VLFTPLineCursor.h"

#include <limits>

VLFTPLineCursor::VLFTPLineCursor(QByteArrayView line, qsizetype position) : m_line(line), m_position(position)
{
}

bool VLFTPLineCursor::advance()
{
    if (m_position < m_line.size())
        ++m_position;
    return m_position < m_line.size();
}

bool VLFTPLineCursor::skipTo(char stop)
{
    return take(stop, stop, nullptr);
}

bool VLFTPLineCursor::skipRun(char byte)
{
    while (m_position < m_line.size() && m_line[m_position] == byte)
        ++m_position;
    return m_position < m_line.size();
}

bool VLFTPLineCursor::take(char stop, QByteArrayView *field)
{
    return take(stop, stop, field);
}

bool VLFTPLineCursor::take(char stop, char other, QByteArrayView *field)
{
    const qsizetype start = m_position;
    while (m_position < m_line.size() && m_line[m_position] != stop && m_line[m_position] != other)
        ++m_position;
    // Set even when no stop byte follows: the field is then the rest of the line. A stop byte that
    // is found stays unread until advance.
    if (field)
        *field = m_line.sliced(start, m_position - start);
    return m_position < m_line.size();
}

std::optional<qint64> VLFTPLineCursor::number(QByteArrayView digits)
{
    // Without this, an empty field would read as 0.
    if (digits.isEmpty())
        return std::nullopt;
    constexpr qint64 largest = std::numeric_limits<qint64>::max();
    qint64 value = 0;
    for (const char byte : digits) {
        if (byte < '0' || byte > '9')
            return std::nullopt;
        const int digit = byte - '0';
        // Tested before multiplying, since signed overflow is undefined: 922337203685477580 can
        // still take a 7, but not an 8.
        if (value > (largest - digit) / 10)
            return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}
