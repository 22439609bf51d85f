#pragma once

#include <QWidget>

#include <memory>

class VLFeed;

// The library window's Feed view: the selected feed's channel information.
class VLFeedViewController : public QWidget
{
    Q_OBJECT

public:
    explicit VLFeedViewController(QWidget *parent = nullptr);

    std::shared_ptr<VLFeed> selectedFeed() const { return m_selectedFeed; }
    void setSelectedFeed(const std::shared_ptr<VLFeed> &feed) { m_selectedFeed = feed; }

    // Whether the view's pending edits reached the feed; the sidebar takes focus only then.
    bool commitEditing() { return true; }

private:
    std::shared_ptr<VLFeed> m_selectedFeed;
};
