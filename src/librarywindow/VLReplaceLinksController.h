#pragma once

#include "controls/VLSheetDialog.h"

#include <QUrl>

#include <memory>

class QCheckBox;
class QLineEdit;
class VLFeed;
class VLFeedItem;

// The sheet that moves a feed to another address: every address of the feed and its items (and drafts)
// that begins with the old prefix gets the new one, and optionally every occurrence of the old prefix in
// the descriptions. Not undoable: the library's undo history is emptied and the feed saved. The library
// window keeps one, so the addresses and the check box keep their values from one use to the next.
class VLReplaceLinksController : public VLSheetDialog
{
    Q_OBJECT

public:
    explicit VLReplaceLinksController(QWidget *parent = nullptr);

    QUrl findURL() const { return m_findURL; }
    void setFindURL(const QUrl &url);
    QUrl replaceURL() const { return m_replaceURL; }
    void setReplaceURL(const QUrl &url);
    bool includeDescriptions() const { return m_includeDescriptions; }
    void setIncludeDescriptions(bool include);
    const std::shared_ptr<VLFeed> &feed() const { return m_feed; }
    void setFeed(const std::shared_ptr<VLFeed> &feed) { m_feed = feed; }

    QLineEdit *findField() const { return m_findField; }
    QLineEdit *replaceField() const { return m_replaceField; }
    QCheckBox *descriptionsCheckBox() const { return m_descriptionsCheckBox; }

    // Takes the old address from the desktop's find text where there is one, then opens on the window.
    void showSheetOnWindow(QWidget *window, const std::shared_ptr<VLFeed> &feed, CompletionHandler handler);

    // The Replace button: with both addresses given, replaces and ends with 1; else beeps and stays open.
    void replaceLinks();
    void cancel();
    // Rewrites the feed from findURL to replaceURL, empties the undo history and saves the feed.
    void replaceLinksInFeed();

    // The address with the new prefix when it begins with the old one (ignoring case); else as it is.
    static QUrl newURLForURL(const QUrl &url, const QString &oldPrefix, const QString &newPrefix);
    // The text with the new prefix when it begins with the old one (ignoring case); else as it is.
    static QString textWithReplacedPrefix(const QString &text, const QString &oldPrefix, const QString &newPrefix);
    // Every occurrence of the old prefix (ignoring case) replaced.
    static QString textWithReplacedOccurrences(const QString &text, const QString &oldPrefix,
                                               const QString &newPrefix);

private:
    void takeFindTextFromDesktop();
    // Takes the fields' texts as the addresses; false when either is missing or not an address.
    bool commitEditing();
    void replaceLinksInChannel(VLFeed &feed);
    void replaceLinksInItem(const VLFeed &feed, VLFeedItem &item);
    QUrl newURL(const QUrl &url) const { return newURLForURL(url, m_oldURLPrefix, m_replacementURLPrefix); }

    QUrl m_findURL;
    QUrl m_replaceURL;
    bool m_includeDescriptions = true;
    std::shared_ptr<VLFeed> m_feed;
    QString m_oldURLPrefix;
    QString m_replacementURLPrefix;
    QLineEdit *m_findField;
    QLineEdit *m_replaceField;
    QCheckBox *m_descriptionsCheckBox;
};
