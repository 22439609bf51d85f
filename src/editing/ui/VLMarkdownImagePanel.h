#pragma once

#include "VLHTMLImagePanel.h"

// The Insert Image sheet of Markdown descriptions: checked like the HTML sheet, written as a Markdown
// image (which carries neither size nor style).
class VLMarkdownImagePanel : public VLHTMLImagePanel
{
    Q_OBJECT

public:
    explicit VLMarkdownImagePanel(QWidget *parent = nullptr);

    QString markdownText() const { return m_fields.markdownText(); }

protected:
    void parseText(const QString &text) override { m_fields.parseMarkdownText(text); }
};
