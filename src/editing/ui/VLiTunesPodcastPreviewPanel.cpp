/*
 * Shows a podcast feed as a store page in one shared sheet. showPreviewForFeed publishes the
 * artwork first, because the page's HTML contains its address, and then publishes and loads the
 * page. The published addresses are kept in members, so that each can be withdrawn before its
 * successor is published. close hides the sheet, replaces the page with an empty one and then
 * calls the completion handler.
 */
#include "VLiTunesPodcastPreviewPanel.h"

#include "VLPreviewSchemeHandler.h"
#include "VLPreviewWebPage.h"
#include "VLPreviewWebProfile.h"
#include "VLPreviewWebView.h"

#include "editing/VLPreviewScheme.h"
#include "editing/VLiTunesPodcastPreview.h"
#include "feedxml/VLiTunesChannelAttributes.h"
#include "model/VLFeed.h"
#include "platform/VLAlert.h"

#include <QApplication>
#include <QBuffer>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

namespace {

// The panel becomes a child of the window it is shown over and is destroyed with it. The QPointer
// then turns null, and sharedPanel makes a new panel on its next call.
QPointer<VLiTunesPodcastPreviewPanel> &sharedStorePreview()
{
    static QPointer<VLiTunesPodcastPreviewPanel> panel;
    return panel;
}

} // namespace

VLiTunesPodcastPreviewPanel &VLiTunesPodcastPreviewPanel::sharedPanel()
{
    if (!sharedStorePreview())
        sharedStorePreview() = new VLiTunesPodcastPreviewPanel;
    return *sharedStorePreview();
}

VLiTunesPodcastPreviewPanel::VLiTunesPodcastPreviewPanel(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(tr("Podcast Store Preview"));
    resize(860, 640);
    auto *layout = new QVBoxLayout(this);
    m_webView = new VLPreviewWebView(this);
    m_webView->setOffersOpenLink(true);
    m_page = new VLPreviewWebPage(VLPreviewWebProfile::localProfile(), this);
    // The script is inserted before the first load and stays in the page's collection, so it runs
    // in each document loaded later, once its elements are there.
    m_page->scripts().insert(VLPreviewWebProfile::applicationWorldScript(
        QStringLiteral("popups"),
        QStringLiteral(":/%1/popup.js").arg(VLiTunesPodcastPreview::templateFolder()),
        QWebEngineScript::DocumentReady));
    m_webView->setPage(m_page);
    connect(m_page, &VLPreviewWebPage::linkClicked, this, &VLiTunesPodcastPreviewPanel::linkClicked);
    layout->addWidget(m_webView, 1);
    auto *buttons = new QDialogButtonBox(this);
    QPushButton *closeButton = buttons->addButton(tr("Close"), QDialogButtonBox::AcceptRole);
    // This is the class's own close, which hides QWidget::close, so the button also empties the
    // page and calls the completion handler.
    connect(closeButton, &QPushButton::clicked, this, &VLiTunesPodcastPreviewPanel::close);
    layout->addWidget(buttons);
}

void VLiTunesPodcastPreviewPanel::showPreviewForFeed(const std::shared_ptr<VLFeed> &feed,
                                                     QWidget *parentWindow,
                                                     CompletionHandler completionHandler)
{
    m_feed = feed;
    m_completionHandler = std::move(completionHandler);
    VLPreviewSchemeHandler &handler = VLPreviewWebProfile::schemeHandler();
    if (!m_artworkURL.isEmpty())
        handler.withdraw(m_artworkURL);
    // Cleared so that a feed without artwork does not leave an address here that has already been
    // withdrawn.
    m_artworkURL = QUrl();
    // A feed without iTunes attributes or a cached image gives a null image, and the page then
    // uses the default picture, named relative to its own folder.
    const QImage artwork = feed->iTunesAttributes() ? feed->iTunesAttributes()->cachedImage() : QImage();
    QString artworkAddress = QStringLiteral("iTunesArtworkDefaultImage.svg");
    if (!artwork.isNull()) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        artwork.save(&buffer, "PNG");
        m_artworkURL = handler.publish(VLiTunesPodcastPreview::templateFolder(), png, "image/png",
                                       QStringLiteral("png"));
        // The fully encoded form has no spaces or other raw characters that an address in the HTML
        // may not hold.
        artworkAddress = m_artworkURL.toString(QUrl::FullyEncoded);
    }
    loadPublished(VLiTunesPodcastPreview(feed, artworkAddress).pageHTML().toUtf8());
    // setParent also hides the panel, so show has to follow. Without a window the panel keeps the
    // parent it had.
    if (parentWindow)
        setParent(parentWindow->window(), windowFlags() | Qt::Sheet | Qt::Dialog);
    // Modality takes effect only when set before the window is shown.
    setWindowModality(Qt::WindowModal);
    show();
}

// Serves both the store page and the empty page of close, so m_pageURL names a published page
// after either.
void VLiTunesPodcastPreviewPanel::loadPublished(const QByteArray &html)
{
    VLPreviewSchemeHandler &handler = VLPreviewWebProfile::schemeHandler();
    if (!m_pageURL.isEmpty())
        handler.withdraw(m_pageURL);
    m_pageURL = handler.publish(VLiTunesPodcastPreview::templateFolder(), html, "text/html;charset=utf-8");
    m_page->loadOwn(m_pageURL);
}

void VLiTunesPodcastPreviewPanel::close()
{
    hide();
    loadPublished(QByteArray());
    if (m_completionHandler) {
        // The handler is moved out and the member cleared before the call. The handler may
        // therefore show the panel again with a new handler, and a second close does not call the
        // old one twice.
        CompletionHandler handler = std::move(m_completionHandler);
        m_completionHandler = {};
        handler(QDialog::Accepted);
    }
}

void VLiTunesPodcastPreviewPanel::linkClicked(const QUrl &url, bool opened)
{
    // Nothing is said for a link the desktop opened, nor for a link to a local file. Other links
    // that did not open bring a beep and an alert.
    if (opened || url.isLocalFile())
        return;
    QApplication::beep();
    VLAlert(tr("Cannot Open Link"), tr("There was a problem opening the link %1.").arg(url.toString()))
        .runModal();
}
