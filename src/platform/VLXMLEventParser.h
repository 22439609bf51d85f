#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <utility>

class VLError;

// The event form of the XML reader: element starts reported in document order, under the document
// reader's rules (no network, no entity substitution, the same size cap). For reading the first element
// of a snippet without building a tree.
class VLXMLEventParser
{
public:
    struct ElementStart
    {
        // The qualified name, as written.
        QString name;
        // Name and value of each attribute, in document order.
        QList<std::pair<QString, QString>> attributes;
    };

    // Reports each element start to the handler until it answers false, which stops the parse. Answers
    // false with the parser's error when the data is refused or malformed before the handler stopped it.
    static bool parse(const QByteArray &data, const std::function<bool(const ElementStart &)> &startElement,
                      VLError *error);
};
