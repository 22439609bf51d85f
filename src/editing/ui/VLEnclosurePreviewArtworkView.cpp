/*
 * Shows an image of an enclosure in a small fixed-size label, with a button that opens the local
 * file in the shared preview panel. Setting an enclosure or receiving a change notification
 * empties the cached images and leads to imageForEnclosure, which collects facts, has
 * VLEnclosureImageChoice decide and produces the chosen picture. A requested thumbnail comes
 * through a callback that stores it and refreshes the label again. Show and hide events decide
 * when the view listens for thumbnail cache resets, and hiding it closes a panel it opened.
 */
#include "VLEnclosurePreviewArtworkView.h"

#include "VLFilePreviewPanel.h"

#include "feedxml/VLDesktopThumbnails.h"
#include "feedxml/VLMediaFile.h"
#include "feedxml/VLThumbnailManager.h"
#include "model/VLFeedItem.h"
#include "model/VLFeedItemAttributes.h"
#include "model/VLItemEnclosure.h"
#include "publishing/VLEnclosureUpload.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QIcon>
#include <QMimeDatabase>
#include <QPainter>
#include <QPointer>
#include <QPropertyAnimation>
#include <QToolButton>
#include <QWindow>

namespace {

// Returns a reference so that setFadeDuration can write the value, which all views in the process
// share.
int &fadeDuration()
{
    static int milliseconds = 150;
    return milliseconds;
}

QImage placeholderIcon(const QSize &size)
{
    return QIcon(QStringLiteral(":/images/PlaceholderIcon.svg")).pixmap(size).toImage();
}

} // namespace

VLEnclosurePreviewArtworkView::VLEnclosurePreviewArtworkView(QWidget *parent) : QLabel(parent)
{
    setAlignment(Qt::AlignCenter);
    setFixedSize(48, 48);
    setFocusPolicy(Qt::NoFocus);
    m_quickLookButton = new QToolButton(this);
    m_quickLookButton->setIcon(
        QIcon::fromTheme(QStringLiteral("zoom-in"), QIcon(QStringLiteral(":/images/ImageTemplate.svg"))));
    m_quickLookButton->setToolTip(tr("Preview the enclosure file"));
    m_quickLookButton->setAutoRaise(true);
    m_buttonOpacity = new QGraphicsOpacityEffect(m_quickLookButton);
    // At opacity 0 the button is invisible but still takes clicks, so showQuickLookPreview checks
    // for a file itself.
    m_buttonOpacity->setOpacity(0);
    m_quickLookButton->setGraphicsEffect(m_buttonOpacity);
    m_fade = new QPropertyAnimation(m_buttonOpacity, "opacity", this);
    connect(m_quickLookButton, &QToolButton::clicked, this,
            &VLEnclosurePreviewArtworkView::showQuickLookPreview);
    refreshImage();
}

// The observers capture this view, so they have to be removed before its members go. The second
// call also closes the panel if it still has this view as its data source.
VLEnclosurePreviewArtworkView::~VLEnclosurePreviewArtworkView()
{
    setEnclosure(nullptr);
    observeWindow(false);
}

void VLEnclosurePreviewArtworkView::setFadeDuration(int milliseconds)
{
    fadeDuration() = milliseconds;
}

// Observers of the old enclosure go first, otherwise its changes would keep refreshing a view that
// shows another one.
void VLEnclosurePreviewArtworkView::setEnclosure(const std::shared_ptr<VLItemEnclosure> &enclosure)
{
    VLNotificationCenter &center = VLNotificationCenter::defaultCenter();
    for (VLNotificationCenter::Token token : std::as_const(m_enclosureObservers))
        center.removeObserver(token);
    m_enclosureObservers.clear();
    m_enclosure = enclosure;
    m_thumbnailGenerationAttempted = false;
    m_thumbnailImage = QImage();
    m_fileImage = QImage();
    // Refreshes before the null check, so that taking the enclosure away updates the label too.
    refreshImage();
    if (!m_enclosure)
        return;
    const auto changed = [this](const VLNotification &) { clearCachesAndRefresh(); };
    m_enclosureObservers.append(
        center.addObserver(VLItemEnclosureUploadDidChangeNotification, m_enclosure.get(), changed));
    // The item is looked up once, here; an enclosure that gets its item later needs another
    // setEnclosure to have that item observed.
    if (const std::shared_ptr<VLFeedItem> item = m_enclosure->feedItem())
        m_enclosureObservers.append(
            center.addObserver(VLFeedItemAttributesDidChangeNotification, item.get(), changed));
}

// Follows enclosure, feed item, item attributes and upload record; a missing link anywhere gives
// null.
std::shared_ptr<VLEnclosureUpload> VLEnclosurePreviewArtworkView::enclosureUpload() const
{
    const std::shared_ptr<VLFeedItem> item = m_enclosure ? m_enclosure->feedItem() : nullptr;
    const auto &record = item ? item->itemAttributes() : nullptr;
    return record ? record->enclosureUpload() : nullptr;
}

// Forgetting the earlier attempt as well lets a new thumbnail be requested for a file that has
// changed.
void VLEnclosurePreviewArtworkView::clearCachesAndRefresh()
{
    m_thumbnailGenerationAttempted = false;
    m_thumbnailImage = QImage();
    m_fileImage = QImage();
    refreshImage();
}

void VLEnclosurePreviewArtworkView::refreshImage()
{
    setPixmap(QPixmap::fromImage(imageForEnclosure()));
}

QImage VLEnclosurePreviewArtworkView::imageForEnclosure()
{
    const std::shared_ptr<VLEnclosureUpload> upload = enclosureUpload();
    // Null for an upload that is no media file. The pointer belongs to the object that the local
    // shared pointer keeps alive, so it must not outlive this call.
    const auto *mediaFile = dynamic_cast<const VLMediaFile *>(upload.get());
    const QUrl localFile = upload ? upload->localFileURL() : QUrl();
    const QString localPath = localFile.toLocalFile();
    // The path is empty without an upload and for an address that is not a local file.
    const bool reachable = !localPath.isEmpty() && QFileInfo::exists(localPath);

    VLEnclosureImageChoice::Facts facts;
    facts.hasCachedThumbnail = !m_thumbnailImage.isNull();
    facts.hasEnclosure = m_enclosure != nullptr;
    facts.enclosureIsEmpty = !m_enclosure || m_enclosure->isEmpty();
    facts.hasArtwork = mediaFile && !mediaFile->artwork().isNull();
    facts.localFileReachable = reachable;
    facts.thumbnailRequested = m_thumbnailGenerationAttempted;
    QImage desktopThumbnail;
    // The desktop lookup is spared when a thumbnail is cached, artwork exists, the enclosure is
    // empty or the file is out of reach.
    if (reachable && !facts.hasCachedThumbnail && !facts.enclosureIsEmpty && !facts.hasArtwork) {
        desktopThumbnail = VLDesktopThumbnails::thumbnailForFile(localPath);
        facts.hasDesktopThumbnail = !desktopThumbnail.isNull();
    }
    const VLEnclosureImageChoice::Choice choice = VLEnclosureImageChoice::choose(facts);
    m_chosenImage = choice.image;

    using Image = VLEnclosureImageChoice::Image;
    switch (choice.image) {
    case Image::CachedThumbnail:
        return m_thumbnailImage;
    case Image::Placeholder:
        return placeholderIcon(size());
    case Image::Artwork:
        // Fits the artwork into the label with its proportions kept: 600 by 300 becomes 48 by 24.
        return mediaFile->artwork().scaled(size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    case Image::DesktopThumbnail:
        // Kept as the cached thumbnail, so the next call finds it and skips the desktop lookup.
        m_thumbnailImage = desktopThumbnail.scaled(size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
        return m_thumbnailImage;
    case Image::FileIcon:
        if (choice.requestThumbnail) {
            // Set before the request goes out, so a refresh during the wait reports to the chooser
            // that one was made.
            m_thumbnailGenerationAttempted = true;
            const qreal scale = std::min<qreal>(
                window() && window()->windowHandle() ? window()->windowHandle()->devicePixelRatio() : 1.0,
                1.0);
            // The view may be destroyed before the answer comes; the guarded pointer is then null
            // and the callback does nothing.
            QPointer<VLEnclosurePreviewArtworkView> view(this);
            VLThumbnailManager::sharedManager().quickLookThumbnailForFileAtURL(
                localFile, QSizeF(size()) * scale, [view](const QImage &image, const QUrl &url) {
                    if (!view || image.isNull())
                        return;
                    // The enclosure may have changed during the wait, so an image is taken only if
                    // its address is still that of the current local file.
                    const std::shared_ptr<VLEnclosureUpload> current = view->enclosureUpload();
                    if (!current || current->localFileURL() != url)
                        return;
                    view->m_thumbnailImage =
                        image.scaled(view->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
                    view->refreshImage();
                });
        }
        // Both icon cases share m_fileImage, which is drawn once and kept until setEnclosure or
        // clearCachesAndRefresh empties it.
        if (m_fileImage.isNull())
            m_fileImage = fileImageFromIcon(QMimeDatabase().mimeTypeForFile(localPath).iconName());
        return m_fileImage;
    case Image::TypeIcon:
        // Goes by the extension in the address alone, as this case does not read a file's
        // contents.
        if (m_fileImage.isNull())
            m_fileImage = fileImageFromIcon(
                QMimeDatabase()
                    .mimeTypeForFile(m_enclosure->url().path(), QMimeDatabase::MatchExtension)
                    .iconName());
        return m_fileImage;
    }
    return QImage();
}

QImage VLEnclosurePreviewArtworkView::fileImageFromIcon(const QString &iconName)
{
    m_fileIconName = iconName;
    const QIcon icon = QIcon::fromTheme(iconName, QIcon(QStringLiteral(":/images/GenericFileIcon.svg")));
    QImage image(size(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, and the icon may leave part of the area uncovered.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    const QPixmap pixmap = icon.pixmap(size());
    // Only the pixmap's proportions count. A 32 by 16 pixmap grows to 48 by 24 and is moved down
    // by 23 - 11 = 12, the distance between the two centres.
    const QRect target(QPoint(0, 0), pixmap.size().scaled(size(), Qt::KeepAspectRatio));
    painter.drawPixmap(target.translated(rect().center() - target.center()), pixmap);
    return image;
}

bool VLEnclosurePreviewArtworkView::canShowQuickLookPreview() const
{
    const std::shared_ptr<VLEnclosureUpload> upload = enclosureUpload();
    return upload && upload->localFileExists();
}

void VLEnclosurePreviewArtworkView::showQuickLookPreview()
{
    if (!canShowQuickLookPreview())
        return;
    // A second click closes the panel, whichever view opened it. Existence is asked first because
    // sharedPanel would create one.
    if (VLFilePreviewPanel::sharedPanelExists() && VLFilePreviewPanel::sharedPanel().isVisible()) {
        VLFilePreviewPanel::sharedPanel().close();
        return;
    }
    VLFilePreviewPanel &panel = VLFilePreviewPanel::sharedPanel();
    // Marks this view as the owner, which observeWindow compares before it closes the panel.
    panel.setDataSource(this);
    panel.setFileURL(enclosureUpload()->previewItemURL());
    panel.show();
    panel.raise();
}

qreal VLEnclosurePreviewArtworkView::quickLookButtonOpacity() const
{
    return m_buttonOpacity->opacity();
}

void VLEnclosurePreviewArtworkView::fadeQuickLookButton(qreal opacity)
{
    m_fade->stop();
    if (fadeDuration() == 0) {
        m_buttonOpacity->setOpacity(opacity);
        return;
    }
    m_fade->setDuration(fadeDuration());
    m_fade->setStartValue(m_buttonOpacity->opacity());
    m_fade->setEndValue(opacity);
    m_fade->start();
}

void VLEnclosurePreviewArtworkView::enterEvent(QEnterEvent *event)
{
    QLabel::enterEvent(event);
    if (canShowQuickLookPreview())
        fadeQuickLookButton(0.7);
}

void VLEnclosurePreviewArtworkView::leaveEvent(QEvent *event)
{
    QLabel::leaveEvent(event);
    if (canShowQuickLookPreview())
        fadeQuickLookButton(0);
}

// No layout manages the button, so it is placed in the lower right corner by hand.
void VLEnclosurePreviewArtworkView::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    m_quickLookButton->move(width() - m_quickLookButton->width(), height() - m_quickLookButton->height());
}

bool VLEnclosurePreviewArtworkView::event(QEvent *event)
{
    // Moving into a window and out of one, as a show and a hide of the window's views do.
    if (event->type() == QEvent::Show)
        observeWindow(true);
    else if (event->type() == QEvent::Hide || event->type() == QEvent::ParentAboutToChange)
        observeWindow(false);
    return QLabel::event(event);
}

// Repeated events of the same kind end at the first check, so each added observer is removed once.
// The opacity is reset because a view hidden under the pointer could otherwise return with its
// button showing.
void VLEnclosurePreviewArtworkView::observeWindow(bool inWindow)
{
    if (inWindow == m_inWindow)
        return;
    m_inWindow = inWindow;
    m_buttonOpacity->setOpacity(0);
    VLNotificationCenter &center = VLNotificationCenter::defaultCenter();
    if (inWindow) {
        m_resetObserver = center.addObserver(VLThumbnailsManagerDidResetCacheNotification, nullptr,
                                             [this](const VLNotification &) { clearCachesAndRefresh(); });
        return;
    }
    center.removeObserver(m_resetObserver);
    m_resetObserver = 0;
    // Asking for existence first avoids creating a panel just to close it, and a panel opened by
    // another view stays open.
    if (VLFilePreviewPanel::sharedPanelExists()) {
        VLFilePreviewPanel &panel = VLFilePreviewPanel::sharedPanel();
        if (panel.isVisible() && panel.dataSource() == this)
            panel.close();
    }
}
