#pragma once

#include <QString>

// The characters XML 1.0 allows in a document: everything a writer puts into one goes through here, so
// that no written document holds a control character, a lone surrogate, U+FFFE or U+FFFF, which a parser
// refuses.
namespace VLXMLCharacters {

bool isXMLCharacter(char32_t c);
// Whether XML allows every character of the text; the common case, answered in one quick pass.
bool isAllowedText(const QString &text);
// The text without the characters XML does not allow.
QString allowedText(const QString &text);

} // namespace VLXMLCharacters
