#pragma once

#include <QImage>
#include <QMenu>
#include <QPixmap>
#include <QPointer>
#include <QSizeF>
#include <QWidget>

class QMimeData;
class QVariantAnimation;
class VLArtworkViewDelegate;

// The image well in which artwork is seen and set: a rounded frame with a checkerboard behind the picture,
// a darkening and a menu arrow while the pointer is over an editable well, a hint of one word per line when
// empty, its menu on a click or Space, Delete, and drops of image files and image data. Every picture it is
// given can be fitted to a maximum size once, so that painting never scales.
class VLArtworkView : public QWidget
{
    Q_OBJECT

public:
    explicit VLArtworkView(QWidget *parent = nullptr);
    ~VLArtworkView() override;

    // Not owned; the delegate clears itself before it goes.
    VLArtworkViewDelegate *delegate() const { return m_delegate; }
    void setDelegate(VLArtworkViewDelegate *delegate) { m_delegate = delegate; }

    // The picture shown: the last one given, fitted when automatic resizing is on.
    const QImage &image() const { return m_image; }
    // The last picture given, before fitting.
    const QImage &originalImage() const { return m_originalImage; }
    void setImage(const QImage &image);

    bool automaticallyResizeImage() const { return m_automaticallyResizeImage; }
    void setAutomaticallyResizeImage(bool resize) { m_automaticallyResizeImage = resize; }
    // In pixels; the zero size turns fitting off.
    QSizeF maxImageSize() const { return m_maxImageSize; }
    void setMaxImageSize(const QSizeF &size) { m_maxImageSize = size; }
    // 0 crops to fill the maximum; any other value scales to fit in it. A change fits the original again.
    int imageSizeMode() const { return m_imageSizeMode; }
    void setImageSizeMode(int mode);
    // Fitting off: the zero maximum, mode 0, no automatic resizing.
    void clearImageSizeSettings();

    // A well that is not editable takes no keyboard focus, drop or menu, and lets go of the focus it had.
    bool isEditable() const { return m_editable; }
    void setEditable(bool editable);

    QString enabledMessage() const { return m_enabledMessage; }
    void setEnabledMessage(const QString &message);
    QString disabledMessage() const { return m_disabledMessage; }
    void setDisabledMessage(const QString &message);
    bool showMessages() const { return m_showMessages; }
    void setShowMessages(bool show);
    // The hint an empty well shows.
    virtual QString statusMessage() const;

    QMenu *menu() const { return m_menu; }
    // Not owned.
    void setMenu(QMenu *menu);
    bool isMenuShowing() const { return m_menuShowing; }
    bool isMouseInside() const { return m_mouseInside; }
    // Opens the menu under the well's lower-left corner.
    void showMenu();

    // The short fade of a removed picture, in milliseconds; 0 ends it at once.
    int disappearingDuration() const { return m_disappearingDuration; }
    void setDisappearingDuration(int milliseconds) { m_disappearingDuration = milliseconds; }

    // Cut and Delete ask the delegate when it has an opinion; the well answers otherwise.
    bool canCutImage();
    bool canDeleteImage();
    virtual bool canPasteImage() const;

    // Whether a drag could be dropped here.
    virtual bool acceptsDrop(const QMimeData &data) const;

    // How often a picture was scaled for display; painting itself never scales.
    int displayScalingCount() const { return m_displayScalingCount; }

public slots:
    virtual void deleteImage();
    virtual void cut();
    void copy();
    void paste();

signals:
    // The removed picture began to fade.
    void disappearingAnimationPlayed();

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

    // What a drop does once accepted.
    virtual void performDrop(const QMimeData &data);
    // Drawn over the well, after everything else.
    virtual void paintOverlay(QPainter &) {}
    // Clears the picture; fades it when there was one.
    void removeImageWithAnimation();

private:
    void setMouseInside(bool inside);
    void menuDidClose();
    void updateDisplayPixmap();
    void paintWell(QPainter &painter) const;
    void paintHint(QPainter &painter, const QRectF &frame) const;

    VLArtworkViewDelegate *m_delegate = nullptr;
    QImage m_originalImage;
    QImage m_image;
    QPixmap m_displayPixmap;
    int m_displayScalingCount = 0;
    bool m_automaticallyResizeImage = false;
    QSizeF m_maxImageSize;
    int m_imageSizeMode = 0;
    bool m_editable = true;
    QString m_enabledMessage;
    QString m_disabledMessage;
    bool m_showMessages = true;
    QPointer<QMenu> m_menu;
    bool m_menuShowing = false;
    bool m_mouseInside = false;
    bool m_dropHighlighted = false;
    int m_disappearingDuration = 250;
    QPixmap m_disappearingPixmap;
    qreal m_disappearingOpacity = 0;
    QVariantAnimation *m_disappearing = nullptr;
};
