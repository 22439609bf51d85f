#pragma once

#include "controls/VLErrorPanel.h"

#include <QPointer>

#include <memory>

class QPushButton;
class QToolButton;
class VLFeedItem;
class VLItemEditController;

// Lists every error of the item open in one item editor. Its title names the item and follows the item's
// title while the panel is open. Refresh commits the editor's pending edits, which validates the item
// again, and only then lists its errors anew.
class VLItemErrorPanel : public VLErrorPanel
{
    Q_OBJECT

public:
    // The height of the bar along the window's bottom edge that holds the buttons.
    static constexpr int BottomBarHeight = 24;

    explicit VLItemErrorPanel(QWidget *parent = nullptr);
    ~VLItemErrorPanel() override;

    VLItemEditController *editController() const;
    // The editor that opened the panel; not owned.
    void setEditController(VLItemEditController *editController);
    const std::shared_ptr<VLFeedItem> &item() const { return m_item; }
    void showPanelForItem(const std::shared_ptr<VLFeedItem> &item);
    // "Errors for untitled item." for an item without a title, else "Errors for "…"" with its title.
    QString panelTitle() const;
    void refreshErrors() override;

    QPushButton *refreshButton() const { return m_refreshButton; }
    QToolButton *helpButton() const { return m_helpButton; }

public slots:
    void refresh();
    void showValidationHelp();

private:
    void setItem(const std::shared_ptr<VLFeedItem> &item);
    void updateTitle();

    QPointer<VLItemEditController> m_editController;
    std::shared_ptr<VLFeedItem> m_item;
    qint64 m_titleObserver = 0;
    QPushButton *m_refreshButton;
    QToolButton *m_helpButton;
};
