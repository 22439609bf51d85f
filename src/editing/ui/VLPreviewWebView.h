#pragma once

#include <QWebEngineView>

class QMenu;

// The web view of the previews. Its context menu keeps only Copy Link and Copy (and Open Link where
// asked), with separators and submenus; it tells when its appearance turns light or dark.
class VLPreviewWebView : public QWebEngineView
{
    Q_OBJECT

public:
    explicit VLPreviewWebView(QWidget *parent = nullptr);

    // The store page also offers "Open Link", which follows the link as a click would.
    void setOffersOpenLink(bool offers) { m_offersOpenLink = offers; }
    // The menu the view would show, filtered; the caller owns it.
    QMenu *makeContextMenu();

    bool isDarkAppearance() const { return m_dark; }

signals:
    void effectiveAppearanceDidChange();

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    bool m_offersOpenLink = false;
    bool m_dark = false;
};
