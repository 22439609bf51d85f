#pragma once

#include <QByteArrayView>
#include <QtGlobal>

#include <optional>

// A read position in one line of a folder listing that never passes the line's end. Every move answers
// false when the line runs out before the byte it looks for: that is how a cut-off line is told from a
// whole one, and a line parser simply gives up on the first false.
class VLFTPLineCursor
{
public:
    explicit VLFTPLineCursor(QByteArrayView line, qsizetype position = 0);

    // The byte at the position; only meaningful after a move that answered true.
    char current() const { return m_line[m_position]; }
    // The bytes from the position to the end of the line.
    QByteArrayView rest() const { return m_line.sliced(m_position); }

    // Moves one byte on.
    bool advance();
    // Moves to the next byte that is `stop`, staying when already on one.
    bool skipTo(char stop);
    // Moves past a run of `byte` (none is fine) to the next other byte.
    bool skipRun(char byte);
    // The bytes from the position up to the next `stop` (or `other`), moving onto that byte.
    bool take(char stop, QByteArrayView *field);
    bool take(char stop, char other, QByteArrayView *field);

    // Unsigned decimal digits: none for an empty field, any other byte, or a value past 64 bits.
    static std::optional<qint64> number(QByteArrayView digits);

private:
    QByteArrayView m_line;
    qsizetype m_position;
};
