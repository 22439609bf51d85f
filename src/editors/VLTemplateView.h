#pragma once

#include <QPointer>
#include <QWidget>

class QScrollArea;

// The container in which the template editing view shows one pane at a time (its module view), inside a
// scroll area: the module sits at the top, as wide as the visible area, and the container is at least as
// high as the visible area, so that a short pane leaves blank space below it rather than floating.
class VLTemplateView : public QWidget
{
    Q_OBJECT

public:
    explicit VLTemplateView(QWidget *parent = nullptr);

    // The container's height for a module of that height in a visible area of that height.
    static int containerHeight(int moduleHeight, int visibleHeight);

    QWidget *moduleView() const { return m_moduleView; }
    // Scrolls back to the top, puts the view in place of the previous one (which is taken out, not deleted)
    // and lays out.
    void setModuleView(QWidget *moduleView);
    // Nothing while the container is in no scroll area or the area is not sized yet.
    void layoutSubviews();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QScrollArea *enclosingScrollArea() const;

    QPointer<QWidget> m_moduleView;
    QPointer<QWidget> m_watchedViewport;
};
