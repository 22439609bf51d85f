/*
 * Shows one error at a time in a callout window that is kept and reused. Each showing sets the
 * texts, starts watching the anchor and, unless the callout is already fully open, sizes, places
 * and shows the window. The dismissals handled here call the window's orderOut, which only starts
 * a fade; once the window is hidden, its didOrderOut signal ends the watching.
 */
#include "VLErrorMessagePopupPanel.h"

#include "controls/VLCalloutView.h"
#include "controls/VLErrorMessagePopupLayout.h"
#include "controls/VLErrorMessageWindow.h"
#include "model/VLStringFormatting.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QLabel>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>

namespace Layout = VLErrorMessagePopupLayout;

namespace {

// The callout is always light, whatever the palette, so its texts are always dark.
QPalette calloutTextPalette(QPalette palette)
{
    palette.setColor(QPalette::WindowText, Qt::black);
    return palette;
}

QLabel *makeField(QWidget *parent, bool bold)
{
    auto *field = new QLabel(parent);
    // Error texts quote feed titles and server replies: never read them as markup.
    field->setTextFormat(Qt::PlainText);
    field->setPalette(calloutTextPalette(field->palette()));
    QFont font = field->font();
    font.setBold(bold);
    field->setFont(font);
    return field;
}

// The window is hidden while it is sized, and hidden widgets get no resize events: lay it out by hand so
// that the fields have the sizes that the measuring reads.
void layOutNow(QLayout *layout)
{
    layout->invalidate();
    layout->activate();
}

} // namespace

VLErrorMessagePopupPanel &VLErrorMessagePopupPanel::sharedPanel()
{
    // Never freed: a window must not outlive the application object, which a static would do.
    static auto *panel = new VLErrorMessagePopupPanel;
    return *panel;
}

VLErrorMessagePopupPanel::VLErrorMessagePopupPanel()
    : m_window(new VLErrorMessageWindow), m_calloutView(new VLCalloutView(m_window))
{
    m_window->setAccessibleName(tr("Error Information"));
    m_calloutView->setBackgroundColor(QColor::fromRgbF(0.9f, 0.9f, 0.9f, 0.95f));
    auto *windowLayout = new QVBoxLayout(m_window);
    windowLayout->setContentsMargins(0, 0, 0, 0);
    windowLayout->addWidget(m_calloutView);

    auto *content = new QWidget(m_calloutView);
    m_titleField = makeField(content, true);
    m_messageField = makeField(content, false);
    m_messageField->setWordWrap(true);
    m_messageField->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto *contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(10, 8, 10, 8);
    contentLayout->setSpacing(2);
    contentLayout->addWidget(m_titleField);
    // The stretch hands the extra height to the message field, as windowSizeToFit assumes when it
    // adds the height the message lacks to the window's.
    contentLayout->addWidget(m_messageField, 1);
    m_calloutView->setContentView(content);
    m_window->resize(int(Layout::MinimumWindowWidth), int(Layout::MinimumWindowHeight));

    // Losing the keyboard only starts the fade. The anchor stays watched until the window is
    // really hidden, and further dismissals during the fade do nothing.
    connect(m_window, &VLErrorMessageWindow::didResignKey, m_window, &VLErrorMessageWindow::orderOut);
    connect(m_window, &VLErrorMessageWindow::didOrderOut, this,
            &VLErrorMessagePopupPanel::stopObservingAnchor);
}

VLErrorMessagePopupPanel::~VLErrorMessagePopupPanel()
{
    stopObservingAnchor();
    delete m_window;
}

void VLErrorMessagePopupPanel::setError(const VLError &error)
{
    // Kept beside the labels because resizeWindowToFit measures from it; setting an error does not
    // resize the window by itself.
    m_error = error;
    m_titleField->setText(error.localizedDescription());
    m_messageField->setText(error.localizedFailureReason());
}

void VLErrorMessagePopupPanel::showPanelToPopupFromView(QWidget *view, const VLError &error)
{
    showPanelToPopupFromRect(view ? view->rect() : QRect(), view, error);
}

void VLErrorMessagePopupPanel::showPanelToPopupFromTableView(QTableView *tableView, int row, int column,
                                                             const VLError &error)
{
    const QRect rowRect(0, tableView->rowViewportPosition(row), tableView->viewport()->width(),
                        tableView->rowHeight(row));
    // Both strips end at the viewport's edges, so their crossing is the visible part of the cell:
    // a row 30 high that starts at -10 gives a rectangle from 0 to 20.
    const QRect columnRect(tableView->columnViewportPosition(column), 0, tableView->columnWidth(column),
                           tableView->viewport()->height());
    showPanelToPopupFromRect(rowRect.intersected(columnRect), tableView->viewport(), error);
}

void VLErrorMessagePopupPanel::showPanelToPopupFromRect(const QRect &rect, QWidget *view,
                                                        const VLError &error)
{
    setError(error);
    // Done before the early return, so a callout that stays open and in place still fades when the
    // new anchor scrolls or its window closes.
    observeAnchor(view);
    // A fading callout is shown again in full: the click that made it fade may be the one asking for it.
    if (m_window->isVisible() && !m_window->isFading())
        return;
    resizeWindowToFit();
    m_window->move(m_calloutView->windowFrameToCalloutFromRect(rect, view).topLeft());
    m_window->makeKeyAndOrderFront();
}

void VLErrorMessagePopupPanel::resizeWindowToFit()
{
    if (m_error.isNull())
        return;
    // Works from the outside in: the window's layout sizes the callout view, which then places its
    // content, whose own layout sizes the labels. In another order the labels would be laid out in
    // a stale area.
    const auto applySize = [this](const QSize &size) {
        m_window->resize(size);
        layOutNow(m_window->layout());
        m_calloutView->layoutContentView();
        layOutNow(m_calloutView->contentView()->layout());
    };
    // The final size is worked out as growth from the minimum, so the window goes back there
    // first. Field sizes left over from a larger callout would make the texts seem to lack less
    // room than they do.
    applySize(QSize(int(Layout::MinimumWindowWidth), int(Layout::MinimumWindowHeight)));

    const Layout::FieldSizes fields{qreal(m_titleField->width()), qreal(m_messageField->width()),
                                    qreal(m_messageField->height())};
    const QString reason = m_error.localizedFailureReason();
    const QFont messageFont = m_messageField->font();
    const QSizeF size = Layout::windowSizeToFit(
        QFontMetricsF(m_titleField->font()).horizontalAdvance(m_error.localizedDescription()),
        [&](qreal width) { return VLString::heightOfStringWithMaxWidth(reason, width, messageFont); },
        fields);
    applySize(size.toSize());
}

void VLErrorMessagePopupPanel::observeAnchor(QWidget *view)
{
    stopObservingAnchor();
    if (!view)
        return;
    // The filter sits on the top-level window because close and minimise events are delivered
    // there, not to the view inside it.
    m_anchorWindow = view->window();
    m_anchorWindow->installEventFilter(this);
    for (QWidget *ancestor = view; ancestor; ancestor = ancestor->parentWidget()) {
        if (auto *scrollArea = qobject_cast<QAbstractScrollArea *>(ancestor)) {
            for (QScrollBar *bar : {scrollArea->horizontalScrollBar(), scrollArea->verticalScrollBar()})
                m_scrollConnections.append(
                    connect(bar, &QScrollBar::valueChanged, m_window, &VLErrorMessageWindow::orderOut));
            // The nearest scroll area is enough: the search stops there, and scroll areas further
            // out are not watched.
            break;
        }
    }
}

void VLErrorMessagePopupPanel::stopObservingAnchor()
{
    // The pointer clears itself when the anchor's window is destroyed, so there may be nothing to
    // remove the filter from. Calling this again with nothing observed has no effect.
    if (m_anchorWindow)
        m_anchorWindow->removeEventFilter(this);
    m_anchorWindow = nullptr;
    for (const auto &connection : std::as_const(m_scrollConnections))
        disconnect(connection);
    m_scrollConnections.clear();
}

bool VLErrorMessagePopupPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_anchorWindow) {
        const bool closing = event->type() == QEvent::Close;
        // Maximising and restoring send the same event, so the state itself has to be checked.
        const bool minimising = event->type() == QEvent::WindowStateChange && m_anchorWindow->isMinimized();
        if (closing || minimising)
            m_window->orderOut();
    }
    return QObject::eventFilter(watched, event);
}
