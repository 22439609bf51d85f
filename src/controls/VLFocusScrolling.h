#pragma once

class QWidget;

// Editing controls bring themselves into view when they gain the keyboard focus: their whole section when
// they sit in a section stack, else themselves with some room around.
namespace VLFocusScrolling {

// Nothing while the control is shown whole; else its section, else its frame grown 20 above and below.
void scrollControlIntoView(QWidget *control);
// Its section, else its own frame, whether or not it is shown whole already.
void scrollTextViewIntoView(QWidget *textView);
// A table or outline, which scrolls its own rows: its section, else its whole frame.
void scrollListIntoView(QWidget *list);

} // namespace VLFocusScrolling
