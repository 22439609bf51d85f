/*
 * Shows one local file in a tool window that the whole application shares, with its name, a
 * picture and a button to open it. setFileURL shows the type's icon at once and requests a
 * thumbnail, which replaces the icon when it arrives.
 */
#include "VLFilePreviewPanel.h"

#include "editing/VLPreviewLinkPolicy.h"
#include "feedxml/VLThumbnailManager.h"

#include <QFileInfo>
#include <QIcon>
#include <QLabel>
#include <QMimeDatabase>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int PreviewSide = 512;

// The guarded pointer turns null when the panel is destroyed, so sharedPanel then makes a new one.
QPointer<VLFilePreviewPanel> &sharedFilePreview()
{
    static QPointer<VLFilePreviewPanel> panel;
    return panel;
}

} // namespace

VLFilePreviewPanel &VLFilePreviewPanel::sharedPanel()
{
    if (!sharedFilePreview())
        sharedFilePreview() = new VLFilePreviewPanel;
    return *sharedFilePreview();
}

bool VLFilePreviewPanel::sharedPanelExists()
{
    return !sharedFilePreview().isNull();
}

VLFilePreviewPanel::VLFilePreviewPanel(QWidget *parent) : QWidget(parent, Qt::Tool)
{
    // An open preview must not keep the application running after its last main window has closed.
    setAttribute(Qt::WA_QuitOnClose, false);
    auto *layout = new QVBoxLayout(this);
    m_imageField = new QLabel(this);
    m_imageField->setAlignment(Qt::AlignCenter);
    m_imageField->setMinimumSize(256, 256);
    m_nameField = new QLabel(this);
    // Without this, a file name that looks like markup would be rendered as rich text.
    m_nameField->setTextFormat(Qt::PlainText);
    m_nameField->setAlignment(Qt::AlignCenter);
    m_openButton = new QPushButton(tr("Open with Default Application"), this);
    connect(m_openButton, &QPushButton::clicked, this, &VLFilePreviewPanel::openFile);
    layout->addWidget(m_imageField, 1);
    layout->addWidget(m_nameField);
    layout->addWidget(m_openButton, 0, Qt::AlignCenter);
}

void VLFilePreviewPanel::setFileURL(const QUrl &fileURL)
{
    m_fileURL = fileURL;
    const QString path = fileURL.toLocalFile();
    setWindowTitle(QFileInfo(path).fileName());
    m_nameField->setText(QFileInfo(path).fileName());
    const QMimeType type = QMimeDatabase().mimeTypeForFile(path);
    // Falls back from the exact type's icon to the generic one, then to the bundled image.
    const QIcon icon = QIcon::fromTheme(
        type.iconName(),
        QIcon::fromTheme(type.genericIconName(), QIcon(QStringLiteral(":/images/GenericFileIcon.svg"))));
    m_imageField->setPixmap(icon.pixmap(128, 128));
    QPointer<VLFilePreviewPanel> panel(this);
    VLThumbnailManager::sharedManager().quickLookThumbnailForFileAtURL(
        fileURL, QSizeF(PreviewSide, PreviewSide), [panel](const QImage &image, const QUrl &url) {
            // A late answer is dropped if the panel is gone or has moved on to another file; the
            // icon stays if no image could be made.
            if (panel && url == panel->m_fileURL && !image.isNull())
                panel->showThumbnail(image);
        });
}

// Small images are enlarged as well: 128 by 64 becomes 512 by 256.
void VLFilePreviewPanel::showThumbnail(const QImage &image)
{
    m_imageField->setPixmap(QPixmap::fromImage(
        image.scaled(PreviewSide, PreviewSide, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

void VLFilePreviewPanel::openFile()
{
    VLPreviewLinkPolicy::openLocalFile(m_fileURL);
}
