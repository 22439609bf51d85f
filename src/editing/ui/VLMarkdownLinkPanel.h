#pragma once

#include "VLHTMLLinkPanel.h"

// The Insert Link sheet of Markdown descriptions: the same fields without the new-window box, written as
// a Markdown link.
class VLMarkdownLinkPanel : public VLHTMLLinkPanel
{
    Q_OBJECT

public:
    explicit VLMarkdownLinkPanel(QWidget *parent = nullptr);

    QString markdownText() const { return m_fields.markdownText(); }

protected:
    void parseText(const QString &text) override { m_fields.parseMarkdownText(text); }
};
