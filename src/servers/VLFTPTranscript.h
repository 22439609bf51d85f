#pragma once

#include <QByteArrayView>
#include <QString>

// The FTP transcript as the publish log shows it: one "%@ %@" line per piece of libcurl's trace, with the
// password and account commands masked before the text goes anywhere.
namespace VLFTPTranscript {

enum class Kind {
    Text,     // libcurl's own remarks: "*"
    Incoming, // a reply of the server: "<"
    Outgoing, // a command we sent: ">"
};

// The marker, a space and the piece decoded as UTF-8, which keeps its own line end.
QString lineForPiece(Kind kind, QByteArrayView piece);

// The text with every PASS and ACCT command (in any case) shown as "PASS ********" or "ACCT ********" and a
// line feed, whatever followed it.
QString maskedText(const QString &text);

} // namespace VLFTPTranscript
