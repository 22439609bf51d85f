/*
 * Turns pieces of an FTP trace into log lines with the password and account values blanked out.
 * lineForPiece decodes a piece and passes it through maskedText, which cuts it at line feeds and
 * asks secretCommand about each line.
 */
#include "VLFTPTranscript.h"

namespace VLFTPTranscript {

namespace {

QLatin1String marker(Kind kind)
{
    switch (kind) {
    case Kind::Text:
        return QLatin1String("*");
    case Kind::Incoming:
        return QLatin1String("<");
    case Kind::Outgoing:
        break;
    }
    return QLatin1String(">");
}

// "PASS" or "ACCT" when the line is that command, else none.
QString secretCommand(const QString &line)
{
    for (const QLatin1String command : {QLatin1String("PASS"), QLatin1String("ACCT")}) {
        // White space or the end of the line must follow the command, so "pass x" matches while
        // "PASSIVE" does not.
        if (line.startsWith(command, Qt::CaseInsensitive) &&
            (line.size() == command.size() || line.at(command.size()).isSpace()))
            return command;
    }
    return {};
}

} // namespace

QString lineForPiece(Kind kind, QByteArrayView piece)
{
    return marker(kind) + QLatin1Char(' ') + maskedText(QString::fromUtf8(piece));
}

QString maskedText(const QString &text)
{
    QString result;
    result.reserve(text.size());
    qsizetype start = 0;
    while (start < text.size()) {
        const qsizetype lineFeed = text.indexOf(QLatin1Char('\n'), start);
        // The line feed stays with its line, so unmasked text comes out unchanged; a last line
        // without one runs to the end.
        const qsizetype end = lineFeed < 0 ? text.size() : lineFeed + 1;
        const QString line = text.mid(start, end - start);
        const QString command = secretCommand(line);
        result += command.isEmpty() ? line : command + QLatin1String(" ********\n");
        start = end;
    }
    return result;
}

} // namespace VLFTPTranscript
