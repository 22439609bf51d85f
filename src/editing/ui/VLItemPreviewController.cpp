#include "VLItemPreviewController.h"

#include "VLPreviewContainerView.h"
#include "VLPreviewView.h"

#include "model/VLFeedItem.h"
#include "model/VLItemEnclosure.h"

#include <QHBoxLayout>
#include <QLabel>

VLItemPreviewController::VLItemPreviewController(QObject *parent) : QObject(parent)
{
    auto *enclosureView = new QWidget;
    auto *enclosureLayout = new QHBoxLayout(enclosureView);
    enclosureLayout->setContentsMargins(10, 6, 10, 6);
    m_enclosureNameField = new QLabel(enclosureView);
    m_enclosureNameField->setTextFormat(Qt::PlainText);
    m_enclosureNameField->setTextInteractionFlags(Qt::TextSelectableByMouse);
    enclosureLayout->addWidget(m_enclosureNameField, 1);
    m_containerView = new VLPreviewContainerView(enclosureView);
    m_containerView->hideEnclosureViewWithAnimation(false);
}

VLItemPreviewController::~VLItemPreviewController()
{
    delete m_containerView;
}

QWidget *VLItemPreviewController::view() const
{
    return m_containerView;
}

VLPreviewView *VLItemPreviewController::previewView() const
{
    return m_containerView->previewView();
}

void VLItemPreviewController::showPreviewForItem(const std::shared_ptr<VLFeedItem> &item)
{
    const std::shared_ptr<VLItemEnclosure> enclosure = item ? item->enclosure() : nullptr;
    if (enclosure && !enclosure->isEmpty()) {
        m_enclosureNameField->setText(enclosure->URLStringToDisplay());
        m_containerView->showEnclosureViewWithAnimation(false);
    } else {
        m_enclosureNameField->clear();
        m_containerView->hideEnclosureViewWithAnimation(false);
    }
    m_currentItem = item;
    previewView()->setItem(item);
}
