/*
 * Only forwards the parent; the Markdown reading and writing sit in the class's inline methods.
 */
#include "VLMarkdownImagePanel.h"

VLMarkdownImagePanel::VLMarkdownImagePanel(QWidget *parent)
    : VLHTMLImagePanel(parent)
{
}
