#pragma once

#include "VLDisclosureExpandedState.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <optional>

class QParallelAnimationGroup;
class VLDisclosureItemView;
class VLDisclosureViewDataSource;

// A vertical stack of collapsible sections inside a scroll area, in alternating backgrounds, with a stretchy
// view below the last section that fills the visible height. Sections expand and collapse in one 0.25 s
// animation; with an autosave name the stack remembers which are expanded.
class VLDisclosureView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int AnimationDuration = 250;

    explicit VLDisclosureView(QWidget *parent = nullptr);
    ~VLDisclosureView() override;

    VLDisclosureViewDataSource *dataSource() const { return m_dataSource; }
    // Not owned. Asks for a reload.
    void setDataSource(VLDisclosureViewDataSource *dataSource);
    QString autosaveName() const { return m_autosaveName; }
    void setAutosaveName(const QString &autosaveName);
    QColor lighterColor() const { return m_lighterColor; }
    void setLighterColor(const QColor &color) { m_lighterColor = color; }
    QColor darkerColor() const { return m_darkerColor; }
    void setDarkerColor(const QColor &color) { m_darkerColor = color; }

    QWidget *stretchyView() const { return m_stretchyView; }
    // The sections shown, top to bottom.
    QList<VLDisclosureItemView *> itemViews() const;
    bool isAnimating() const { return m_animation != nullptr; }

    // Takes the data source's sections and lays them out; panes call it whenever what they show changes.
    void reloadItems();
    void loadItemViews();
    void layoutItemViews();
    // The height with every section expanded, the stretchy view not counted.
    int bestHeight() const;
    // Shows the change of a section that has just flipped itself.
    void toggleDetailView(VLDisclosureItemView *itemView);

    bool itemPrefsIsExpanded(const VLDisclosureItemView *itemView) const;
    void setItemPrefsIsExpanded(const VLDisclosureItemView *itemView);

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void performPendingWork();
    void requestPendingWork();
    void watchScrollArea();
    QRect scrollAreaVisibleRect() const;
    int visibleWidth() const;
    void resizeStack(int height);
    void animationDidEnd(VLDisclosureItemView *itemView);
    void animationDidStop(VLDisclosureItemView *itemView);

    VLDisclosureViewDataSource *m_dataSource = nullptr;
    QString m_autosaveName;
    std::optional<VLDisclosureExpandedState> m_expandedState;
    QColor m_lighterColor;
    QColor m_darkerColor;
    QWidget *m_stretchyView = nullptr;
    QPointer<QWidget> m_watchedViewport;
    QParallelAnimationGroup *m_animation = nullptr;
    bool m_needsReload = true;
    bool m_needsLayout = true;
    bool m_pendingWorkPosted = false;
    bool m_resizingItself = false;
};
