#pragma once

#include <QObject>
#include <QPointer>

#include <memory>

class QLabel;
class QWidget;
class VLFeedItem;
class VLPreviewContainerView;
class VLPreviewView;

// The item editor's Preview mode: the item's preview with a strip under it that names the enclosure. The
// view is made with the controller and lives as long as it, wherever the editor has put it meanwhile.
class VLItemPreviewController : public QObject
{
    Q_OBJECT

public:
    explicit VLItemPreviewController(QObject *parent = nullptr);
    ~VLItemPreviewController() override;

    QWidget *view() const;
    VLPreviewView *previewView() const;
    const std::shared_ptr<VLFeedItem> &currentItem() const { return m_currentItem; }
    // The strip shows only for an item with an enclosure; the preview loads the item.
    void showPreviewForItem(const std::shared_ptr<VLFeedItem> &item);

private:
    QPointer<VLPreviewContainerView> m_containerView;
    QLabel *m_enclosureNameField = nullptr;
    std::shared_ptr<VLFeedItem> m_currentItem;
};
