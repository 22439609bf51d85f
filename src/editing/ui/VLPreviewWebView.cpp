/*
 * Trims the web view's context menu and turns palette changes into a signal for a switch between
 * light and dark. The constructor records the first appearance and changeEvent compares later ones
 * with it, so a palette change that stays light or stays dark sends nothing.
 */
#include "VLPreviewWebView.h"

#include "platform/VLAppearanceExtensions.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QWebEnginePage>

VLPreviewWebView::VLPreviewWebView(QWidget *parent)
    : QWebEngineView(parent), m_dark(VLAppearanceExtensions::isDarkAppearance(palette()))
{
    setAcceptDrops(false);
}

QMenu *VLPreviewWebView::makeContextMenu()
{
    QMenu *menu = createStandardContextMenu();
    QList<QAction *> kept = {page()->action(QWebEnginePage::CopyLinkToClipboard),
                             page()->action(QWebEnginePage::Copy)};
    // The action asks for a new window, which VLPreviewWebPage turns into a click on the link.
    QAction *openLink = page()->action(QWebEnginePage::OpenLinkInNewWindow);
    if (m_offersOpenLink) {
        openLink->setText(tr("Open Link"));
        kept.append(openLink);
    }
    // actions() returns a copy of the list, so removing from the menu does not disturb the loop.
    for (QAction *action : menu->actions())
        if (!action->isSeparator() && !action->menu() && !kept.contains(action))
            menu->removeAction(action);
    return menu;
}

void VLPreviewWebView::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu *menu = makeContextMenu();
    // popup returns at once, so the menu has to delete itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void VLPreviewWebView::changeEvent(QEvent *event)
{
    QWebEngineView::changeEvent(event);
    if (event->type() != QEvent::PaletteChange)
        return;
    const bool dark = VLAppearanceExtensions::isDarkAppearance(palette());
    if (dark == m_dark)
        return;
    m_dark = dark;
    emit effectiveAppearanceDidChange();
}
