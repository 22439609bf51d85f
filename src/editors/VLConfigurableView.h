#pragma once

#include <QPointer>
#include <QSize>
#include <QWidget>

class QParallelAnimationGroup;
class VLConfigurableViewDataSource;
class VLExpandableView;

// Posted (sender: the view) after every layout of a configurable view.
inline const QString VLConfigurableViewDidCompleteLayoutNotification =
    QStringLiteral("VLConfigurableViewDidCompleteLayoutNotification");

// The item editor's stack of rows, asked by identifier from a data source, above a stretchy view that takes
// the remaining height. It keeps the window's least size in step with the rows, grows the window when the
// rows need room, and opens and closes sections together with the window in one 0.25 s animation.
class VLConfigurableView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int AnimationDuration = 250;

    explicit VLConfigurableView(QWidget *parent = nullptr);
    ~VLConfigurableView() override;

    // The nearest configurable view around the widget, starting at its parent; null when there is none.
    static VLConfigurableView *enclosingConfigurableView(const QWidget *widget);

    VLConfigurableViewDataSource *dataSource() const { return m_dataSource; }
    // Not owned. Loads and lays out at once.
    void setDataSource(VLConfigurableViewDataSource *dataSource);
    QWidget *stretchyView() const { return m_stretchyView; }
    void setStretchyView(QWidget *stretchyView);
    int stretchyViewMinHeight() const { return m_stretchyViewMinHeight; }
    void setStretchyViewMinHeight(int height) { m_stretchyViewMinHeight = height; }
    int windowMinWidth() const { return m_windowMinWidth; }
    void setWindowMinWidth(int width) { m_windowMinWidth = width; }
    bool makeFieldLabelsUniform() const { return m_makeFieldLabelsUniform; }
    void setMakeFieldLabelsUniform(bool uniform) { m_makeFieldLabelsUniform = uniform; }
    bool keepWindowAtMinimumHeight() const { return m_keepWindowAtMinimumHeight; }
    void setKeepWindowAtMinimumHeight(bool keep) { m_keepWindowAtMinimumHeight = keep; }
    // The least size of the rows and the stretchy view, kept as the window's least size around the view.
    QSize contentMinSize() const { return m_contentMinSize; }
    bool isAnimating() const { return m_animation != nullptr; }
    VLExpandableView *animatingView() const { return m_animatingView; }

    // The rows shown, top to bottom, the stretchy view not counted.
    QList<QWidget *> visibleViews() const;

    void reloadViews();
    void loadItemViews();
    void layoutItemViews();
    // Shows the change of a section that has just flipped itself.
    void toggleExpandableView(VLExpandableView *expandableView);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QList<QWidget *> getVisibleViews();
    QList<QWidget *> stackedViews() const;
    // What the window holds around the view (toolbars, margins).
    QSize windowExtra() const;
    // The view's size as the window's present size gives it.
    QSize currentContentSize() const;
    void applyMinimumSizeToWindow();
    // The window frame for the rows' needs, or a null rectangle when the window keeps its size.
    QRect windowFrameForContentHeight(int contentHeight) const;
    void requestPendingWork();
    void animationDidEnd(VLExpandableView *expandableView);
    void animationDidStop(VLExpandableView *expandableView);

    VLConfigurableViewDataSource *m_dataSource = nullptr;
    QPointer<QWidget> m_stretchyView;
    QParallelAnimationGroup *m_animation = nullptr;
    QPointer<VLExpandableView> m_animatingView;
    QSize m_contentMinSize;
    int m_stretchyViewMinHeight = 0;
    int m_windowMinWidth = 0;
    bool m_makeFieldLabelsUniform = false;
    bool m_keepWindowAtMinimumHeight = false;
    bool m_needsReload = true;
    bool m_needsLayout = true;
    bool m_pendingWorkPosted = false;
};
