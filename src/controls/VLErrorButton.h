#pragma once

#include "platform/VLError.h"

#include <QImage>
#include <QPointer>
#include <QToolButton>

// The small warning button beside a field: visible only while an error is bound to it, its tooltip the
// error's description. It has no action of its own; whoever places it connects its click (as a rule to the
// showError of the error controller that binds it). An image in its own colours is darkened while the
// pointer is over the button in the active window; a template image (drawn in the text colour) is left as
// it is.
class VLErrorButton : public QToolButton
{
    Q_OBJECT

public:
    // The image the button starts with.
    static const QString DefaultImageName;

    explicit VLErrorButton(QWidget *parent = nullptr);

    const VLError &error() const { return m_error; }
    // Hides the button exactly when the error is null.
    void setError(const VLError &error);

    // A free slot for whatever object the owner relates to the button; not owned.
    QObject *representedObject() const { return m_representedObject; }
    void setRepresentedObject(QObject *object) { m_representedObject = object; }

    const QString &imageName() const { return m_imageName; }
    // One of the windows' named images; a name ending in "Template" is a mask drawn in the text colour.
    void setImage(const QString &imageName);
    bool useRolloverImage() const { return m_useRolloverImage; }
    const QImage &originalImage() const { return m_originalImage; }
    const QImage &rolloverImage() const { return m_rolloverImage; }
    // Whether the pointer entering and leaving the button is followed; only for a rollover image.
    bool tracksRollover() const { return m_tracksRollover; }

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void renderImages();
    void updateRolloverImage();
    void updateTrackingAreas();
    void showImage(const QImage &image);

    VLError m_error;
    QPointer<QObject> m_representedObject;
    QString m_imageName;
    bool m_useRolloverImage = false;
    bool m_tracksRollover = false;
    QImage m_originalImage;
    QImage m_rolloverImage;
};
