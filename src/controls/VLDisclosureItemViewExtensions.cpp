/*
 * Answers questions about a widget from its place in the widget tree, walking up for enclosing
 * sections, stacks and scroll areas and down for matching children and search terms. Paging rests
 * on visibleRect(), which expresses the viewport in the widget's own coordinates, and ends by
 * moving the enclosing area's scroll bars by a difference. Term collection sorts each child into a
 * kind, then adds its texts to one collector passed through the whole recursion. The focus tests
 * start from the focus widget the window remembers.
 */
#include "VLDisclosureItemViewExtensions.h"

#include "VLDisclosureItemView.h"
#include "VLDisclosureView.h"
#include "VLMenuExtensions.h"
#include "VLSearchTermCollector.h"
#include "VLWindowExtensions.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextEdit>
#include <QToolButton>

namespace VLDisclosureItemViewExtensions {

namespace {

template<typename T>
T *nearestAncestorOfKind(const QWidget *widget)
{
    // Starting at the parent means a section asking for its enclosing section gets an outer one,
    // never itself.
    for (QWidget *ancestor = widget ? widget->parentWidget() : nullptr; ancestor; ancestor = ancestor->parentWidget()) {
        if (auto *match = qobject_cast<T *>(ancestor))
            return match;
    }
    return nullptr;
}

// What a child widget gives a search.
enum class VLSearchableKind {
    NotAWidget,
    LineEdit,
    Label,
    TextEdit,
    PlainTextEdit,
    ComboBox,
    PushButton,
    ToolButton,
    OtherButton,
    Section,
    OtherWidget,
};

// One pass up the class chain instead of a cast per kind. None of the classes looked for inherits another,
// so the first one met is the one a series of casts in any order would find.
VLSearchableKind searchableKindOf(const QObject *object)
{
    // Layouts, actions and other plain objects are also children; sorting them out here makes the
    // casts to widget classes in collectSearchableTerms() valid.
    if (!object->isWidgetType())
        return VLSearchableKind::NotAWidget;
    // Begins at the object's own class, so a subclass is found through its base: VLComboBox
    // matches nothing itself, then QComboBox gives ComboBox. A QPushButton is met before its base
    // QAbstractButton, so it does not end up as OtherButton.
    for (const QMetaObject *meta = object->metaObject(); meta; meta = meta->superClass()) {
        // The other classes looked for all derive from QWidget, so nothing further up can match.
        if (meta == &QWidget::staticMetaObject)
            return VLSearchableKind::OtherWidget;
        if (meta == &QLineEdit::staticMetaObject)
            return VLSearchableKind::LineEdit;
        if (meta == &QLabel::staticMetaObject)
            return VLSearchableKind::Label;
        if (meta == &QTextEdit::staticMetaObject)
            return VLSearchableKind::TextEdit;
        if (meta == &QPlainTextEdit::staticMetaObject)
            return VLSearchableKind::PlainTextEdit;
        if (meta == &QComboBox::staticMetaObject)
            return VLSearchableKind::ComboBox;
        if (meta == &QPushButton::staticMetaObject)
            return VLSearchableKind::PushButton;
        if (meta == &QToolButton::staticMetaObject)
            return VLSearchableKind::ToolButton;
        if (meta == &QAbstractButton::staticMetaObject)
            return VLSearchableKind::OtherButton;
        if (meta == &VLDisclosureItemView::staticMetaObject)
            return VLSearchableKind::Section;
    }
    return VLSearchableKind::OtherWidget;
}

void collectButtonTerms(const QAbstractButton *button, const QMenu *menu, VLSearchTermCollector &collector)
{
    collector.add(button->text());
    // A menu's entries count as words of its button, so a search finds a command that shows only
    // once the menu is open.
    if (menu)
        VLMenuExtensions::collectSearchableTerms(*menu, collector);
}

// Adds the texts of the widget's direct children in order, going into any other widget.
void collectSearchableTerms(const QWidget *widget, VLSearchTermCollector &collector)
{
    // Visibility is not tested, so words in a collapsed section or on a hidden page are collected
    // too.
    for (const QObject *child : widget->children()) {
        switch (searchableKindOf(child)) {
        case VLSearchableKind::NotAWidget:
            break;
        case VLSearchableKind::LineEdit:
            collector.add(static_cast<const QLineEdit *>(child)->text());
            break;
        case VLSearchableKind::Label:
            collector.add(static_cast<const QLabel *>(child)->text());
            break;
        case VLSearchableKind::TextEdit:
            collector.add(static_cast<const QTextEdit *>(child)->toPlainText());
            break;
        case VLSearchableKind::PlainTextEdit:
            collector.add(static_cast<const QPlainTextEdit *>(child)->toPlainText());
            break;
        case VLSearchableKind::ComboBox: {
            const auto *comboBox = static_cast<const QComboBox *>(child);
            // Takes every item, not just the current one, so a search also finds choices that are
            // not selected. The combo box's own children are not visited.
            for (int index = 0, count = comboBox->count(); index < count; ++index)
                collector.add(comboBox->itemText(index));
            break;
        }
        case VLSearchableKind::PushButton: {
            const auto *button = static_cast<const QPushButton *>(child);
            collectButtonTerms(button, button->menu(), collector);
            break;
        }
        case VLSearchableKind::ToolButton: {
            const auto *button = static_cast<const QToolButton *>(child);
            collectButtonTerms(button, button->menu(), collector);
            break;
        }
        case VLSearchableKind::OtherButton:
            collectButtonTerms(static_cast<const QAbstractButton *>(child), nullptr, collector);
            break;
        // Goes from the title straight to the detail, passing over the section's triangle and
        // container. A section without a detail gives its title alone.
        case VLSearchableKind::Section: {
            const auto *section = static_cast<const VLDisclosureItemView *>(child);
            collector.add(section->title());
            if (section->detailView())
                collectSearchableTerms(section->detailView(), collector);
            break;
        }
        case VLSearchableKind::OtherWidget:
            // A plain container adds no text of its own; its children's words land at its place in
            // the order.
            collectSearchableTerms(static_cast<const QWidget *>(child), collector);
            break;
        }
    }
}

} // namespace

VLDisclosureItemView *enclosingDisclosureItemView(const QWidget *widget)
{
    return nearestAncestorOfKind<VLDisclosureItemView>(widget);
}

VLDisclosureView *enclosingDisclosureView(const QWidget *widget)
{
    return nearestAncestorOfKind<VLDisclosureView>(widget);
}

QAbstractScrollArea *enclosingScrollArea(const QWidget *widget)
{
    return nearestAncestorOfKind<QAbstractScrollArea>(widget);
}

QWidget *subviewOfClass(const QWidget *widget, const QMetaObject &metaObject)
{
    if (!widget)
        return nullptr;
    for (QObject *child : widget->children()) {
        auto *childWidget = qobject_cast<QWidget *>(child);
        if (!childWidget)
            continue;
        // inherits() accepts subclasses too, which is what makes the cast in the template form
        // valid.
        if (childWidget->metaObject()->inherits(&metaObject))
            return childWidget;
        if (QWidget *match = subviewOfClass(childWidget, metaObject))
            return match;
    }
    return nullptr;
}

QRect visibleRect(const QWidget *widget)
{
    const QAbstractScrollArea *scrollArea = enclosingScrollArea(widget);
    if (!scrollArea)
        return widget->rect();
    const QWidget *viewport = scrollArea->viewport();
    // With a widget 1000 high scrolled down by 300 in a viewport 200 high, the viewport's origin
    // maps to y = 300 and the result covers 300 to 499. The intersection drops any part of the
    // viewport beyond the widget's edges.
    const QRect viewportRect(widget->mapFrom(viewport, QPoint(0, 0)), viewport->size());
    return viewportRect & widget->rect();
}

void scrollPoint(const QWidget *widget, const QPoint &point)
{
    QAbstractScrollArea *scrollArea = enclosingScrollArea(widget);
    if (!scrollArea)
        return;
    // The point's position in the viewport is the distance left to scroll: at y = 50 with the bar
    // at 300, the bar goes to 350 and the point to the top. The bars clamp values outside their
    // range.
    const QPoint inViewport = widget->mapTo(scrollArea->viewport(), point);
    scrollArea->horizontalScrollBar()->setValue(scrollArea->horizontalScrollBar()->value() + inViewport.x());
    scrollArea->verticalScrollBar()->setValue(scrollArea->verticalScrollBar()->value() + inViewport.y());
}

void scrollRectToVisible(const QWidget *widget, const QRect &rect)
{
    QAbstractScrollArea *scrollArea = enclosingScrollArea(widget);
    if (!scrollArea)
        return;
    const QRect shown = visibleRect(widget);
    int dy = 0;
    // A rectangle too tall to fit is aligned at its top, so its beginning shows. Otherwise the
    // move is the smallest that helps: with 300 to 499 shown, a rectangle from 480 to 529 gives
    // 529 - 499 = 30, and one already in view gives 0.
    if (rect.height() > shown.height() || rect.top() < shown.top())
        dy = rect.top() - shown.top();
    else if (rect.bottom() > shown.bottom())
        dy = rect.bottom() - shown.bottom();
    int dx = 0;
    // The same rule sideways: the left edge wins when the rectangle is too wide.
    if (rect.width() > shown.width() || rect.left() < shown.left())
        dx = rect.left() - shown.left();
    else if (rect.right() > shown.right())
        dx = rect.right() - shown.right();
    scrollArea->horizontalScrollBar()->setValue(scrollArea->horizontalScrollBar()->value() + dx);
    scrollArea->verticalScrollBar()->setValue(scrollArea->verticalScrollBar()->value() + dy);
}

bool canScrollUp(const QWidget *widget)
{
    // A top edge below zero in the widget's coordinates would lie outside it, so any y other than
    // 0 means rows are hidden above.
    return visibleRect(widget).y() > 0;
}

bool canScrollDown(const QWidget *widget)
{
    const QRect shown = visibleRect(widget);
    // y plus height is the first row below the shown part; bottom() would be one less.
    return widget->height() > shown.y() + shown.height();
}

void scrollDown(const QWidget *widget)
{
    const QRect shown = visibleRect(widget);
    int y = shown.y() + shown.height();
    // Stops the last page at the widget's end: at height 1000 with 700 to 899 shown, y starts as
    // 900 and is pulled back to 800, so a full page stays in view.
    if (y + shown.height() > widget->height())
        y = widget->height() - shown.height();
    scrollPoint(widget, QPoint(shown.x(), y));
}

void scrollUp(const QWidget *widget)
{
    const QRect shown = visibleRect(widget);
    // With y = 150 and a visible height of 200 the difference is -50, which becomes 0, the
    // widget's top.
    scrollPoint(widget, QPoint(shown.x(), qMax(0, shown.y() - shown.height())));
}

QStringList searchableTerms(const QWidget *widget)
{
    VLSearchTermCollector collector;
    collectSearchableTerms(widget, collector);
    return collector.terms();
}

QStringList searchableTermsOfSection(const QString &title, const QWidget *detailView)
{
    VLSearchTermCollector collector;
    // The title goes in first and shares the collector with the detail, so a label repeating the
    // title adds no second entry.
    collector.add(title);
    if (detailView)
        collectSearchableTerms(detailView, collector);
    return collector.terms();
}

bool isFirstResponderForInactiveWindow(const QWidget *widget)
{
    // The window's own focusWidget() still names a widget while the window is inactive, when
    // QApplication::focusWidget() does not.
    const QWidget *focus = widget->window()->focusWidget();
    if (!focus)
        return false;
    if (focus == widget)
        return true;
    // A widget that hands its focus to an editor of its own (a combo box's or a date edit's line edit) counts
    // as focused while that editor is.
    for (const QWidget *proxy = widget->focusProxy(); proxy; proxy = proxy->focusProxy()) {
        if (proxy == focus)
            return true;
    }
    // The opposite direction: the focused editor names this widget as its proxy, or is a line edit
    // directly inside it. A line edit nested deeper, or a focused direct child of another kind,
    // does not count by its position.
    return focus->focusProxy() == widget || (focus->parentWidget() == widget && qobject_cast<const QLineEdit *>(focus));
}

bool isFirstResponder(const QWidget *widget)
{
    return VLWindowExtensions::isFrontmostWindow(widget) && isFirstResponderForInactiveWindow(widget);
}

} // namespace VLDisclosureItemViewExtensions
