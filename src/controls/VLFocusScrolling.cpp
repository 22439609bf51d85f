/*
 * Chooses the rectangle to bring into view: that of the enclosing section where there is one,
 * otherwise that of the widget itself. Both are in the coordinates of a parent widget, which is
 * why the parent is passed along with the geometry.
 */
#include "VLFocusScrolling.h"

#include "VLDisclosureItemView.h"
#include "VLDisclosureItemViewExtensions.h"

#include <QWidget>

namespace VLFocusScrolling {

namespace {

bool scrollEnclosingSectionIntoView(const QWidget *widget)
{
    const VLDisclosureItemView *section = VLDisclosureItemViewExtensions::enclosingDisclosureItemView(widget);
    // A section without a parent has no surface to scroll in; false sends the caller to the
    // widget's own frame.
    if (!section || !section->parentWidget())
        return false;
    VLDisclosureItemViewExtensions::scrollRectToVisible(section->parentWidget(), section->geometry());
    return true;
}

} // namespace

void scrollControlIntoView(QWidget *control)
{
    if (VLDisclosureItemViewExtensions::visibleRect(control).height() >= control->height())
        return;
    if (scrollEnclosingSectionIntoView(control))
        return;
    // A control at y 100 with a height of 22 asks for the stretch from 80 to 142.
    if (QWidget *parent = control->parentWidget())
        VLDisclosureItemViewExtensions::scrollRectToVisible(parent, control->geometry().adjusted(0, -20, 0, 20));
}

void scrollTextViewIntoView(QWidget *textView)
{
    scrollListIntoView(textView);
}

void scrollListIntoView(QWidget *list)
{
    if (scrollEnclosingSectionIntoView(list))
        return;
    // Such a view is its own scroll area: its frame is what the area around it shows.
    if (QWidget *parent = list->parentWidget())
        VLDisclosureItemViewExtensions::scrollRectToVisible(parent, list->geometry());
}

} // namespace VLFocusScrolling
