#pragma once

#include <QWidget>

class QPropertyAnimation;
class VLPreviewView;

// The item preview with the enclosure strip at its bottom; the strip slides out below the bottom edge and
// back in. The library window moves this one container into whichever item layout it shows.
class VLPreviewContainerView : public QWidget
{
    Q_OBJECT

public:
    // The strip is the pane's (the enclosure's artwork and name); the container shows and hides it.
    explicit VLPreviewContainerView(QWidget *enclosureView, QWidget *parent = nullptr);

    VLPreviewView *previewView() const { return m_previewView; }
    QWidget *enclosureView() const { return m_enclosureView; }
    bool isEnclosureViewShown() const { return m_enclosureShown; }
    void showEnclosureViewWithAnimation(bool animate);
    void hideEnclosureViewWithAnimation(bool animate);

    // How long the strip slides, in milliseconds; tests set 0.
    static void setAnimationDuration(int milliseconds);

private:
    void slideEnclosureView(bool shown, bool animate);

    VLPreviewView *m_previewView = nullptr;
    QWidget *m_enclosureView = nullptr;
    QPropertyAnimation *m_animation = nullptr;
    bool m_enclosureShown = true;
};
