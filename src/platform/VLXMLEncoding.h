#pragma once

#include <QByteArray>

// The character encodings of XML data that libxml2 reads differently from browsers and from the people
// who wrote the files:
// - a file declared ISO-8859-1 (or US-ASCII, or Windows-1252) nearly always holds Windows-1252, whose
//   bytes 0x80-0x9F are curly quotes, dashes and the euro sign, where ISO-8859-1 has control characters;
// - libxml2 takes the byte order mark of UTF-32 for UTF-16, or does not know it at all.
// Such data is decoded here and handed to the parser as UTF-8, its XML declaration saying so; all other
// data passes unchanged.
class VLXMLEncoding
{
public:
    // The data as the parser is to read it.
    static QByteArray dataForParser(const QByteArray &data);

    // The encoding named by the XML declaration at the start of the data (after a UTF-8 byte order mark),
    // in lower case; empty when there is no declaration or it names none.
    static QByteArray declaredEncoding(const QByteArray &data);

    // The Windows-1252 character of a byte from 0x80 up. The five bytes Windows-1252 leaves undefined
    // are the control characters of the same number, as Windows itself reads them.
    static char16_t windows1252Character(unsigned char byte);
};
