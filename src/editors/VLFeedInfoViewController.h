#pragma once

#include "controls/VLDisclosureViewDataSource.h"
#include "model/VLValidationErrors.h"
#include "platform/VLNotificationCenter.h"

#include <QHash>
#include <QIcon>
#include <QWidget>

#include <memory>

class QScrollArea;
class VLDisclosureItemView;
class VLDisclosureView;
class VLFeed;

// One pane of the feed view or the settings view: a scrolling stack of collapsible sections that edit
// one part of the selected feed. The pane filters its sections by the window's search text and can be
// restricted to chosen sections; its row in the view's outline shows its icon, name and, for errors in
// its fields, a warning button.
class VLFeedInfoViewController : public QWidget, public VLDisclosureViewDataSource
{
    Q_OBJECT

public:
    explicit VLFeedInfoViewController(QWidget *parent = nullptr);
    ~VLFeedInfoViewController() override;

    virtual QString displayName() const = 0;
    virtual QIcon iconImage() const = 0;
    // The icon of the section rows; none in the base.
    virtual QIcon bulletImage() const { return {}; }
    // The field key to error (or nested dictionary) of the pane's faulty fields; none in the base.
    virtual VLValidationErrors subviewErrors() const { return {}; }
    bool subviewsHaveErrors() const { return !subviewErrors().isEmpty(); }
    // Whether the pending edits of the pane's fields reached the feed; YES for a pane without its own.
    virtual bool commitEditing() { return true; }

    virtual void willShowDisclosureView() {}
    // Clears the search term.
    virtual void willHideDisclosureView();
    virtual void didShowDisclosureView() {}

    const std::shared_ptr<VLFeed> &selectedFeed() const { return m_selectedFeed; }
    // Another feed is stored and the sections reload; the same feed changes nothing.
    void setSelectedFeed(const std::shared_ptr<VLFeed> &feed);

    const QList<VLDisclosureItemView *> &itemViews() const { return m_itemViews; }
    const QString &searchTerm() const { return m_searchTerm; }
    // Stores the term without reloading: restrictToItems reloads next.
    void setSearchTerm(const QString &searchTerm);
    // The window's search text becomes the term; the sections reload.
    void search(const QString &text);
    const QList<VLDisclosureItemView *> &filteredItems() const { return m_filteredItems; }
    // Shows only these sections (all of them for an empty list); the sections reload.
    void restrictToItems(const QList<VLDisclosureItemView *> &items);
    // The sections the pane shows now: the restriction (or all), narrowed by the search term.
    QList<VLDisclosureItemView *> visibleItemViews() const;
    QList<VLDisclosureItemView *>
    visibleItemViewsForDisclosureView(VLDisclosureView *disclosureView) override;

    VLDisclosureView *disclosureView() const { return m_disclosureView; }
    void reloadItems();

    // One of the panes' images ("StandardRSS", "PingSettingsBullet", ...), drawn for the screen.
    static QIcon paneImage(const QString &name);

protected:
    // Appends a section of the title and identifier around the detail view.
    VLDisclosureItemView *addSection(const QString &title, const QString &identifier, QWidget *detailView,
                                     int height);
    // After the sections are added: the stack's remembered state and first load.
    void finishSections(const QString &autosaveName);
    // Shows a placeholder with the message in place of the stack (panes without sections).
    void showPlaceholder(const QString &message);
    // The fields show the new feed; called after every change of the selected feed.
    virtual void selectedFeedDidChange() {}
    // The folded words of the sections are kept between keystrokes; a pane whose fields show other
    // values drops them.
    void invalidateSearchTerms();

private:
    const QStringList &foldedTermsOfSection(VLDisclosureItemView *section) const;

    QScrollArea *m_scrollArea = nullptr;
    VLDisclosureView *m_disclosureView = nullptr;
    QList<VLDisclosureItemView *> m_itemViews;
    QList<VLDisclosureItemView *> m_filteredItems;
    QString m_searchTerm;
    QString m_foldedSearchTerm;
    std::shared_ptr<VLFeed> m_selectedFeed;
    mutable QHash<const VLDisclosureItemView *, QStringList> m_foldedTerms;
    QList<VLNotificationCenter::Token> m_observers;
};
