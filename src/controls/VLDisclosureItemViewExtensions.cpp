#include "VLDisclosureItemViewExtensions.h"

#include "VLDisclosureItemView.h"
#include "VLDisclosureView.h"
#include "VLMenuExtensions.h"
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
#include <QSet>
#include <QTextEdit>
#include <QToolButton>

namespace VLDisclosureItemViewExtensions {

namespace {

template<typename T>
T *nearestAncestorOfKind(const QWidget *widget)
{
    for (QWidget *ancestor = widget ? widget->parentWidget() : nullptr; ancestor; ancestor = ancestor->parentWidget()) {
        if (auto *match = qobject_cast<T *>(ancestor))
            return match;
    }
    return nullptr;
}

// Collects each text once, in the order first met.
class VLSearchTermCollector
{
public:
    void add(const QString &term)
    {
        if (term.isEmpty())
            return;
        const qsizetype known = m_seen.size();
        m_seen.insert(term);
        if (m_seen.size() != known)
            m_terms.append(term);
    }
    void add(const QStringList &terms)
    {
        for (const QString &term : terms)
            add(term);
    }
    QStringList terms() const { return m_terms; }

private:
    QSet<QString> m_seen;
    QStringList m_terms;
};

QMenu *menuOfButton(const QAbstractButton *button)
{
    if (const auto *pushButton = qobject_cast<const QPushButton *>(button))
        return pushButton->menu();
    if (const auto *toolButton = qobject_cast<const QToolButton *>(button))
        return toolButton->menu();
    return nullptr;
}

// Adds the texts of the widget's direct children in order, going into any other widget.
void collectSearchableTerms(const QWidget *widget, VLSearchTermCollector &collector)
{
    for (QObject *child : widget->children()) {
        const auto *childWidget = qobject_cast<const QWidget *>(child);
        if (!childWidget)
            continue;
        if (const auto *lineEdit = qobject_cast<const QLineEdit *>(childWidget)) {
            collector.add(lineEdit->text());
        } else if (const auto *label = qobject_cast<const QLabel *>(childWidget)) {
            collector.add(label->text());
        } else if (const auto *textEdit = qobject_cast<const QTextEdit *>(childWidget)) {
            collector.add(textEdit->toPlainText());
        } else if (const auto *plainTextEdit = qobject_cast<const QPlainTextEdit *>(childWidget)) {
            collector.add(plainTextEdit->toPlainText());
        } else if (const auto *comboBox = qobject_cast<const QComboBox *>(childWidget)) {
            for (int index = 0; index < comboBox->count(); ++index)
                collector.add(comboBox->itemText(index));
        } else if (const auto *button = qobject_cast<const QAbstractButton *>(childWidget)) {
            collector.add(button->text());
            if (const QMenu *menu = menuOfButton(button))
                collector.add(VLMenuExtensions::searchableTerms(*menu));
        } else if (const auto *section = qobject_cast<const VLDisclosureItemView *>(childWidget)) {
            collector.add(section->title());
            if (section->detailView())
                collectSearchableTerms(section->detailView(), collector);
        } else {
            collectSearchableTerms(childWidget, collector);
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
    const QRect viewportRect(widget->mapFrom(viewport, QPoint(0, 0)), viewport->size());
    return viewportRect & widget->rect();
}

void scrollPoint(const QWidget *widget, const QPoint &point)
{
    QAbstractScrollArea *scrollArea = enclosingScrollArea(widget);
    if (!scrollArea)
        return;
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
    if (rect.height() > shown.height() || rect.top() < shown.top())
        dy = rect.top() - shown.top();
    else if (rect.bottom() > shown.bottom())
        dy = rect.bottom() - shown.bottom();
    int dx = 0;
    if (rect.width() > shown.width() || rect.left() < shown.left())
        dx = rect.left() - shown.left();
    else if (rect.right() > shown.right())
        dx = rect.right() - shown.right();
    scrollArea->horizontalScrollBar()->setValue(scrollArea->horizontalScrollBar()->value() + dx);
    scrollArea->verticalScrollBar()->setValue(scrollArea->verticalScrollBar()->value() + dy);
}

bool canScrollUp(const QWidget *widget)
{
    return visibleRect(widget).y() > 0;
}

bool canScrollDown(const QWidget *widget)
{
    const QRect shown = visibleRect(widget);
    return widget->height() > shown.y() + shown.height();
}

void scrollDown(const QWidget *widget)
{
    const QRect shown = visibleRect(widget);
    int y = shown.y() + shown.height();
    if (y + shown.height() > widget->height())
        y = widget->height() - shown.height();
    scrollPoint(widget, QPoint(shown.x(), y));
}

void scrollUp(const QWidget *widget)
{
    const QRect shown = visibleRect(widget);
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
    collector.add(title);
    if (detailView)
        collectSearchableTerms(detailView, collector);
    return collector.terms();
}

bool isFirstResponderForInactiveWindow(const QWidget *widget)
{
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
    return focus->focusProxy() == widget || (focus->parentWidget() == widget && qobject_cast<const QLineEdit *>(focus));
}

bool isFirstResponder(const QWidget *widget)
{
    return VLWindowExtensions::isFrontmostWindow(widget) && isFirstResponderForInactiveWindow(widget);
}

} // namespace VLDisclosureItemViewExtensions
