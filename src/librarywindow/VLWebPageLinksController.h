#pragma once

#include "controls/VLSheetDialog.h"

#include <QString>
#include <QUrl>

#include <memory>

class VLFeed;
class VLHTMLTextView;

// The sheet with the two HTML snippets that point a web page at a published feed: the auto-discovery link
// element for the page's head and a subscribe link for its body, each read-only with a Copy button.
class VLWebPageLinksController : public VLSheetDialog
{
    Q_OBJECT

public:
    explicit VLWebPageLinksController(QWidget *parent = nullptr);

    // Builds the snippets for the feed and opens on the window.
    void showSheetOnWindow(QWidget *window, const std::shared_ptr<VLFeed> &feed, CompletionHandler handler);
    // Builds the snippets for the feed set and shows them; without a feed they are cleared and the views
    // keep their text.
    void updateWebPageCode();

    void setFeed(const std::shared_ptr<VLFeed> &feed) { m_feed = feed; }
    QString autoDetectCode() const { return m_autoDetectCode; }
    QString linkCode() const { return m_linkCode; }
    VLHTMLTextView *detectTextView() const { return m_detectTextView; }
    VLHTMLTextView *linkTextView() const { return m_linkTextView; }

    // The snippets for a title and an address, both written as HTML text.
    static QString autoDetectCodeFor(const QString &title, const QUrl &address);
    static QString linkCodeFor(const QString &title, const QUrl &address);

    void copyAutoDetectCode();
    void copyLinkCode();
    void close();

private:
    static void showCode(VLHTMLTextView *view, const QString &code);

    std::shared_ptr<VLFeed> m_feed;
    QString m_autoDetectCode;
    QString m_linkCode;
    VLHTMLTextView *m_detectTextView;
    VLHTMLTextView *m_linkTextView;
};
