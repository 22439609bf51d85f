#pragma once

#include <QVariant>

// A web address and the text of its field: shown readable, and made an address from what the user types.
namespace VLStringToURLTransformer {

// The address as text with its percent escapes decoded; none for no address.
QVariant transformedValue(const QVariant &value);
// The typed text as an address: trimmed (nothing left gives none), "feed" and "itpc" made "http", and text
// without a scheme made a "mailto:" address when it holds an e-mail address, else an "http://" one.
QVariant reverseTransformedValue(const QVariant &value);

} // namespace VLStringToURLTransformer
