#pragma once

#include "editing/VLEnclosureImageChoice.h"
#include "platform/VLNotificationCenter.h"

#include <QImage>
#include <QLabel>

#include <memory>

class QGraphicsOpacityEffect;
class QPropertyAnimation;
class QToolButton;
class VLEnclosureUpload;
class VLItemEnclosure;

// The enclosure strip's picture: the best image there is of the enclosure (its thumbnail, the media
// file's artwork, the file's icon, the icon of its type), with a button over it that shows the local file
// in the file preview panel.
class VLEnclosurePreviewArtworkView : public QLabel
{
    Q_OBJECT

public:
    explicit VLEnclosurePreviewArtworkView(QWidget *parent = nullptr);
    ~VLEnclosurePreviewArtworkView() override;

    const std::shared_ptr<VLItemEnclosure> &enclosure() const { return m_enclosure; }
    void setEnclosure(const std::shared_ptr<VLItemEnclosure> &enclosure);

    QImage imageForEnclosure();
    // What the last imageForEnclosure chose.
    VLEnclosureImageChoice::Image chosenImage() const { return m_chosenImage; }
    // The desktop icon name behind the file or type icon.
    const QString &fileIconName() const { return m_fileIconName; }

    bool canShowQuickLookPreview() const;
    void showQuickLookPreview();
    QToolButton *quickLookButton() const { return m_quickLookButton; }
    qreal quickLookButtonOpacity() const;

    // How long the button fades, in milliseconds; tests set 0.
    static void setFadeDuration(int milliseconds);

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    std::shared_ptr<VLEnclosureUpload> enclosureUpload() const;
    void clearCachesAndRefresh();
    void refreshImage();
    QImage fileImageFromIcon(const QString &iconName);
    void fadeQuickLookButton(qreal opacity);
    void observeWindow(bool inWindow);

    std::shared_ptr<VLItemEnclosure> m_enclosure;
    QImage m_thumbnailImage;
    QImage m_fileImage;
    QString m_fileIconName;
    bool m_thumbnailGenerationAttempted = false;
    VLEnclosureImageChoice::Image m_chosenImage = VLEnclosureImageChoice::Image::Placeholder;
    QToolButton *m_quickLookButton = nullptr;
    QGraphicsOpacityEffect *m_buttonOpacity = nullptr;
    QPropertyAnimation *m_fade = nullptr;
    QList<VLNotificationCenter::Token> m_enclosureObservers;
    VLNotificationCenter::Token m_resetObserver = 0;
    bool m_inWindow = false;
};
