/*
 * Builds the HTML link sheet with its new-window option off, since Markdown links carry no target.
 */
#include "VLMarkdownLinkPanel.h"

VLMarkdownLinkPanel::VLMarkdownLinkPanel(QWidget *parent)
    : VLHTMLLinkPanel(parent)
{
    setShowOpenLinkInNewWindow(false);
}
