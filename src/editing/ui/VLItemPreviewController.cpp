/*
 * Builds the preview pane once, in the constructor, and then feeds it one item at a time. The
 * strip's widgets are created first and handed to the container, which creates the preview view
 * that the status line listens to. Showing an item updates the strip, then the current item, then
 * the preview. The link field calls back through the delegate methods, which look up the enclosure
 * from the current item on each call.
 */
#include "VLItemPreviewController.h"

#include "VLEnclosurePreviewArtworkView.h"
#include "VLEnclosurePreviewView.h"
#include "VLPreviewContainerView.h"
#include "VLPreviewView.h"

#include "controls/VLLinkTextField.h"
#include "editing/VLPreviewLinkPolicy.h"
#include "model/VLFeedItem.h"
#include "model/VLItemEnclosure.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

VLItemPreviewController::VLItemPreviewController(QObject *parent) : QObject(parent)
{
    auto *enclosureView = new VLEnclosurePreviewView;
    auto *enclosureLayout = new QHBoxLayout(enclosureView);
    enclosureLayout->setContentsMargins(10, 6, 10, 6);
    m_enclosureArtworkView = new VLEnclosurePreviewArtworkView(enclosureView);
    auto *textColumn = new QVBoxLayout;
    m_enclosureNameField = new VLLinkTextField(enclosureView);
    m_enclosureNameField->setDelegate(this);
    QPalette linkPalette = m_enclosureNameField->palette();
    // The field's text takes the palette's link colour through the WindowText role.
    linkPalette.setColor(QPalette::WindowText, linkPalette.color(QPalette::Link));
    m_enclosureNameField->setPalette(linkPalette);
    connect(m_enclosureNameField, &VLLinkTextField::activated, this,
            &VLItemPreviewController::openEnclosureURL);
    m_statusField = new QLabel(enclosureView);
    // Status messages can come from the previewed page, so markup in them must show as plain
    // characters.
    m_statusField->setTextFormat(Qt::PlainText);
    m_statusField->setEnabled(false);
    textColumn->addWidget(m_enclosureNameField);
    textColumn->addWidget(m_statusField);
    enclosureLayout->addWidget(m_enclosureArtworkView);
    enclosureLayout->addLayout(textColumn, 1);

    m_containerView = new VLPreviewContainerView(enclosureView);
    // previewView() goes through m_containerView, so this connection has to follow the container's
    // creation.
    connect(previewView(), &VLPreviewView::statusMessageChanged, m_statusField, &QLabel::setText);
    m_containerView->hideEnclosureViewWithAnimation(false);
}

VLItemPreviewController::~VLItemPreviewController()
{
    // A parent widget may have destroyed the container already; the QPointer is then null and the
    // delete does nothing.
    delete m_containerView;
}

QWidget *VLItemPreviewController::view() const
{
    return m_containerView;
}

VLPreviewContainerView *VLItemPreviewController::previewContainerView() const
{
    return m_containerView;
}

VLPreviewView *VLItemPreviewController::previewView() const
{
    return m_containerView->previewView();
}

// A null item, an item without an enclosure and an empty enclosure all hide the strip and clear
// the address.
void VLItemPreviewController::showPreviewForItem(const std::shared_ptr<VLFeedItem> &item)
{
    const std::shared_ptr<VLItemEnclosure> enclosure = item ? item->enclosure() : nullptr;
    if (enclosure && !enclosure->isEmpty()) {
        m_enclosureNameField->setStringValue(enclosure->URLStringToDisplay());
        m_containerView->showEnclosureViewWithAnimation(false);
    } else {
        m_enclosureNameField->setStringValue(QString());
        m_containerView->hideEnclosureViewWithAnimation(false);
    }
    m_enclosureArtworkView->setEnclosure(enclosure);
    m_currentItem = item;
    // The preview clears its status message as it takes the item, so a link address left from the
    // previous item goes too.
    previewView()->setItem(item);
}

void VLItemPreviewController::openEnclosureURL()
{
    // What opens is the enclosure's real URL, not the display string in the field.
    VLPreviewLinkPolicy::openLink(linkTextFieldExternalURL(m_enclosureNameField));
}

QUrl VLItemPreviewController::linkTextFieldExternalURL(VLLinkTextField *)
{
    const std::shared_ptr<VLItemEnclosure> enclosure = m_currentItem ? m_currentItem->enclosure() : nullptr;
    return enclosure ? enclosure->url() : QUrl();
}

void VLItemPreviewController::linkTextFieldMouseDidEnter(VLLinkTextField *)
{
    const std::shared_ptr<VLItemEnclosure> enclosure = m_currentItem ? m_currentItem->enclosure() : nullptr;
    // Without an enclosure this sends a null string, which clears the status line just as leaving
    // the field does.
    previewView()->setStatusMessage(enclosure ? enclosure->URLStringToDisplay() : QString());
}

void VLItemPreviewController::linkTextFieldMouseDidExit(VLLinkTextField *)
{
    previewView()->setStatusMessage(QString());
}
