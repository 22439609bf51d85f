#pragma once

#include <QPoint>
#include <QRect>
#include <QStringList>

class QAbstractScrollArea;
class QMetaObject;
class QWidget;
class VLDisclosureItemView;
class VLDisclosureView;

// What any widget can ask about the section stack around it: its section and stack, its scroll area, paging
// through what it shows, the words a search matches, and whether it holds the keyboard focus.
namespace VLDisclosureItemViewExtensions {

// The nearest ancestor, starting at the parent, of the kind asked for; null when there is none.
VLDisclosureItemView *enclosingDisclosureItemView(const QWidget *widget);
VLDisclosureView *enclosingDisclosureView(const QWidget *widget);
QAbstractScrollArea *enclosingScrollArea(const QWidget *widget);

// Depth first in child order: each direct child widget itself when it is of the class, else the first match
// among its own descendants.
QWidget *subviewOfClass(const QWidget *widget, const QMetaObject &metaObject);
template<typename T>
T *subviewOfClass(const QWidget *widget)
{
    return static_cast<T *>(subviewOfClass(widget, T::staticMetaObject));
}

// The part of the widget its scroll area shows, in the widget's coordinates; the whole widget outside a
// scroll area.
QRect visibleRect(const QWidget *widget);
// Scrolls the enclosing scroll area so that the widget's point is at the visible area's top left.
void scrollPoint(const QWidget *widget, const QPoint &point);
// Scrolls the enclosing scroll area until the widget's rectangle is shown.
void scrollRectToVisible(const QWidget *widget, const QRect &rect);

bool canScrollUp(const QWidget *widget);
bool canScrollDown(const QWidget *widget);
// By one visible height, clamped to the widget's ends.
void scrollDown(const QWidget *widget);
void scrollUp(const QWidget *widget);

// The texts of the direct children in order, each once: line edits' and labels' text, text edits' text, combo
// boxes' item texts, other buttons' text and their menu's terms, and for any other widget its own terms.
QStringList searchableTerms(const QWidget *widget);
// A section's words: its title, then its detail's.
QStringList searchableTermsOfSection(const QString &title, const QWidget *detailView);

// The focus is on the widget or on the editor inside it that it hands its focus to.
bool isFirstResponderForInactiveWindow(const QWidget *widget);
// The same, and the widget's window is the front window.
bool isFirstResponder(const QWidget *widget);

} // namespace VLDisclosureItemViewExtensions
