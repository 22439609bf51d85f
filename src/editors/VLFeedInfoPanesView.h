#pragma once

#include <QWidget>

#include <memory>

class QStackedWidget;
class QTreeView;
class VLFeed;
class VLFeedInfoOutlineModel;
class VLFeedInfoViewController;

// What the feed view and the settings view share: an outline of their panes and the panes' sections
// beside a stack that shows the current pane. Selecting a pane shows all its sections; selecting a
// section shows its pane restricted to that section. The window's search text filters every pane.
class VLFeedInfoPanesView : public QWidget
{
    Q_OBJECT

public:
    QTreeView *viewsOutline() const { return m_viewsOutline; }
    QStackedWidget *detailBox() const { return m_detailBox; }
    VLFeedInfoOutlineModel *outlineModel() const { return m_outlineModel; }
    VLFeedInfoViewController *currentController() const { return m_currentController; }
    const QList<VLFeedInfoViewController *> &infoControllers() const { return m_infoControllers; }

    std::shared_ptr<VLFeed> selectedFeed() const { return m_selectedFeed; }

    // Whether the current pane's pending edits reached the feed.
    bool commitEditing();
    // The current pane searches the text; every other pane takes it (none when empty) and drops its
    // restriction; the outline then lists what each pane shows.
    void search(const QString &text);
    // The outline lists the panes' visible sections afresh, keeping the selected row and the expansion.
    void reloadOutline();

protected:
    explicit VLFeedInfoPanesView(QWidget *parent = nullptr);

    // The panes in display order; row 0 is selected and its pane shown.
    void setPanes(const QList<VLFeedInfoViewController *> &panes);
    // Stores the feed and hands it to every pane.
    void storeSelectedFeed(const std::shared_ptr<VLFeed> &feed);
    void selectPane(const VLFeedInfoViewController *pane);

private:
    void outlineSelectionDidChange();
    void makeCurrent(VLFeedInfoViewController *pane);

    QTreeView *m_viewsOutline = nullptr;
    QStackedWidget *m_detailBox = nullptr;
    VLFeedInfoOutlineModel *m_outlineModel = nullptr;
    QList<VLFeedInfoViewController *> m_infoControllers;
    VLFeedInfoViewController *m_currentController = nullptr;
    std::shared_ptr<VLFeed> m_selectedFeed;
};
