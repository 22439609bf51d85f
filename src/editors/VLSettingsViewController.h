#pragma once

#include <QWidget>

#include <memory>

class VLFeed;

// The library window's Settings view: the selected feed's settings.
class VLSettingsViewController : public QWidget
{
    Q_OBJECT

public:
    explicit VLSettingsViewController(QWidget *parent = nullptr);

    std::shared_ptr<VLFeed> selectedFeed() const { return m_selectedFeed; }
    void setSelectedFeed(const std::shared_ptr<VLFeed> &feed) { m_selectedFeed = feed; }

private:
    std::shared_ptr<VLFeed> m_selectedFeed;
};
