#pragma once

#include "controls/VLErrorPanel.h"

#include <memory>

class QPushButton;
class QToolButton;
class VLFeedItem;

// Lists every error of the item open in one item editor. Its title names the item and follows the item's
// title while the panel is open. Refresh lists the errors again as the item's last validation left them.
class VLItemErrorPanel : public VLErrorPanel
{
    Q_OBJECT

public:
    // The height of the bar along the window's bottom edge that holds the buttons.
    static constexpr int BottomBarHeight = 24;

    explicit VLItemErrorPanel(QWidget *parent = nullptr);
    ~VLItemErrorPanel() override;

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

    std::shared_ptr<VLFeedItem> m_item;
    qint64 m_titleObserver = 0;
    QPushButton *m_refreshButton;
    QToolButton *m_helpButton;
};
