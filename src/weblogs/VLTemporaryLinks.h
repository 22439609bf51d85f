#pragma once

class QTextDocument;

// Links and e-mail addresses of an edited text marked as clickable: a character format with the link as
// anchor, a tool tip and the boolean property TemporaryLinkProperty ("VLTemporaryLinkAttributeName")
// true, so that the marks found by detection are removed and found again on every check while links set
// otherwise (pasted ones) stay.
namespace VLTemporaryLinks {

// The property of the character format that tells a detected link.
extern const int TemporaryLinkProperty;
extern const char *const TemporaryLinkAttributeName;

// Marks the links of the whole text ("http://", "mailto://", "ftp://", "https://", case included, then
// "www."), then the e-mail addresses; a range whose first character is marked "not a detected link"
// (the property false) is left alone.
void checkForLinks(QTextDocument &document);
// Removes the marks of detected links in the range; other links stay.
void removeTemporaryLinksInRange(QTextDocument &document, int start, int length);

} // namespace VLTemporaryLinks
