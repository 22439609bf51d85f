/*
 * Shows one content view at a time in a single layout, swapped by setContentView(). Items go to
 * the web container, while the message methods put the placeholder in front. Status texts from the
 * container and from callers meet in setStatusMessage(), which signals only real changes. A
 * template notification reloads the item if its feed uses that template.
 */
#include "VLPreviewView.h"

#include "VLPreviewWebView.h"
#include "VLWebContainerView.h"

#include "controls/VLBlankView.h"
#include "model/VLFeed.h"
#include "model/VLFeedAttributes.h"
#include "model/VLFeedItem.h"
#include "model/VLTemplate.h"

#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineScript>

VLPreviewView::VLPreviewView(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_placeholder = new VLBlankView(this);
    m_placeholder->setMessageString(tr("No Item Selected"));
    m_placeholder->hide();
    m_webContainerView = new VLWebContainerView(this);
    m_webContainerView->hide();
    m_webContainerView->setDelegate(this);
    // Both children were hidden above; this shows the placeholder and makes it the first content
    // view.
    setContentView(m_placeholder);

    m_templateObserver = VLNotificationCenter::defaultCenter().addObserver(
        VLItemTemplateDidChangeNotification, nullptr,
        [this](const VLNotification &notification) { itemTemplateDidChange(notification); });
}

VLPreviewView::~VLPreviewView()
{
    // The observer's lambda captures this view, so it must be gone before the members are.
    VLNotificationCenter::defaultCenter().removeObserver(m_templateObserver);
    // The container's views may be the content view; it deletes them itself.
    if (m_contentView)
        layout()->removeWidget(m_contentView);
    delete m_webContainerView;
}

void VLPreviewView::setItem(const std::shared_ptr<VLFeedItem> &item)
{
    m_item = item;
    setStatusMessage(QString());
    // A null item is passed on as well, so the container learns that nothing is selected.
    m_webContainerView->setItem(item);
}

// Unlike setItem(), this keeps the current status message.
void VLPreviewView::refreshPreview()
{
    if (m_item)
        m_webContainerView->setItem(m_item);
}

void VLPreviewView::itemTemplateDidChange(const VLNotification &notification)
{
    if (!m_item)
        return;
    const std::shared_ptr<VLFeed> feed = m_item->feed();
    const auto *changed = notification.objectAs<const VLTemplate>();
    if (!feed || !changed)
        return;
    const std::shared_ptr<VLTemplate> own =
        feed->feedAttributes() ? feed->feedAttributes()->itemTemplate() : nullptr;
    // A feed with its own template reacts only to that very object; a feed without one reacts only
    // to a template of the default type.
    if (own ? own.get() == changed : changed->templateType() == VLTemplate::DefaultTemplateType)
        refreshPreview();
}

void VLPreviewView::setContentView(QWidget *view)
{
    // Null is ignored, so a caller cannot leave the pane without a content view.
    if (!view || view == m_contentView)
        return;
    if (m_contentView) {
        m_contentView->hide();
        layout()->removeWidget(m_contentView);
        // The placeholder and the web container stay children of this view. Other views are
        // released without a parent, so whoever made them must still own them.
        if (m_contentView != m_placeholder && m_contentView != m_webContainerView)
            m_contentView->setParent(nullptr);
    }
    if (view->parentWidget() != this)
        view->setParent(this);
    layout()->addWidget(view);
    m_contentView = view;
    // Reparenting hides a widget, and earlier content views were hidden when replaced, so the view
    // has to be shown explicitly.
    view->show();
    update();
}

void VLPreviewView::showMessage(const QString &message)
{
    m_placeholder->setMessageString(message);
    setContentView(m_placeholder);
}

void VLPreviewView::showNoFeedSelectedView()
{
    showMessage(tr("No Feed Selected"));
}

void VLPreviewView::showEmptyFeedView()
{
    showMessage(tr("Empty Feed"));
}

void VLPreviewView::showFileNotFoundView()
{
    showMessage(tr("File Not Found"));
}

void VLPreviewView::showMultipleView()
{
    showMessage(tr("Multiple Items Selected"));
}

void VLPreviewView::showNoItemSelectedView()
{
    showMessage(tr("No Item Selected"));
}

// Compares against the content view because the placeholder keeps its last text while hidden.
QString VLPreviewView::message() const
{
    return m_contentView == m_placeholder ? m_placeholder->messageString() : QString();
}

void VLPreviewView::setStatusMessage(const QString &statusMessage)
{
    // Qt treats a null and an empty string as equal, so the null state is compared separately:
    // going from null to "" still emits the signal.
    if (statusMessage == m_statusMessage && statusMessage.isNull() == m_statusMessage.isNull())
        return;
    m_statusMessage = statusMessage;
    emit statusMessageChanged(m_statusMessage);
}

QWidget *VLPreviewView::webView() const
{
    return m_webContainerView->webView();
}

void VLPreviewView::scrollPreviewDown()
{
    // Scrolls nine tenths of the visible height: 540 of 600 pixels, leaving 60 as overlap for the
    // reader. The script runs in the application world, apart from scripts of the page.
    if (QWebEnginePage *page = m_webContainerView->webView()->page())
        page->runJavaScript(QStringLiteral("window.scrollBy(0, window.innerHeight * 0.9);"),
                            QWebEngineScript::ApplicationWorld);
}

void VLPreviewView::scrollPreviewUp()
{
    if (QWebEnginePage *page = m_webContainerView->webView()->page())
        page->runJavaScript(QStringLiteral("window.scrollBy(0, -window.innerHeight * 0.9);"),
                            QWebEngineScript::ApplicationWorld);
}

void VLPreviewView::webContainerViewDidUpdateStatusMessage(VLWebContainerView *, const QString &message)
{
    setStatusMessage(message);
}
