#pragma once

#include "controls/VLLinkTextFieldDelegate.h"

#include <QObject>
#include <QPointer>

#include <memory>

class QLabel;
class QWidget;
class VLEnclosurePreviewArtworkView;
class VLFeedItem;
class VLLinkTextField;
class VLPreviewContainerView;
class VLPreviewView;

// The item editor's Preview mode: the item's preview with the enclosure strip under it (the enclosure's
// picture, its address as a link, the status line). The view is made with the controller and lives as
// long as it, wherever the editor has put it meanwhile.
class VLItemPreviewController : public QObject, public VLLinkTextFieldDelegate
{
    Q_OBJECT

public:
    explicit VLItemPreviewController(QObject *parent = nullptr);
    ~VLItemPreviewController() override;

    QWidget *view() const;
    VLPreviewContainerView *previewContainerView() const;
    VLPreviewView *previewView() const;
    VLLinkTextField *enclosureNameField() const { return m_enclosureNameField; }
    VLEnclosurePreviewArtworkView *enclosureArtworkView() const { return m_enclosureArtworkView; }
    QLabel *statusField() const { return m_statusField; }
    const std::shared_ptr<VLFeedItem> &currentItem() const { return m_currentItem; }
    // The strip shows only for an item with an enclosure; the preview loads the item.
    void showPreviewForItem(const std::shared_ptr<VLFeedItem> &item);
    // Hands the enclosure's address to the desktop (web and mail addresses only).
    void openEnclosureURL();

    bool suppliesExternalURL() const override { return true; }
    QUrl linkTextFieldExternalURL(VLLinkTextField *field) override;
    void linkTextFieldMouseDidEnter(VLLinkTextField *field) override;
    void linkTextFieldMouseDidExit(VLLinkTextField *field) override;

private:
    QPointer<VLPreviewContainerView> m_containerView;
    VLEnclosurePreviewArtworkView *m_enclosureArtworkView = nullptr;
    VLLinkTextField *m_enclosureNameField = nullptr;
    QLabel *m_statusField = nullptr;
    std::shared_ptr<VLFeedItem> m_currentItem;
};
