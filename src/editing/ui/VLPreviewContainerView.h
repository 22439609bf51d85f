#pragma once

#include <QWidget>

class VLPreviewView;

// The item preview with the enclosure strip under it; the library window moves this one container into
// whichever item layout it shows.
class VLPreviewContainerView : public QWidget
{
    Q_OBJECT

public:
    // The strip is the pane's (the enclosure's artwork and name); the container shows and hides it.
    explicit VLPreviewContainerView(QWidget *enclosureView, QWidget *parent = nullptr);

    VLPreviewView *previewView() const { return m_previewView; }
    QWidget *enclosureView() const { return m_enclosureView; }
    bool isEnclosureViewShown() const { return m_enclosureShown; }
    // Without an animation on this desktop: the strip shows or hides at once.
    void showEnclosureViewWithAnimation(bool animate);
    void hideEnclosureViewWithAnimation(bool animate);

private:
    VLPreviewView *m_previewView = nullptr;
    QWidget *m_enclosureView = nullptr;
    bool m_enclosureShown = true;
};
