#pragma once

#include "controls/VLHeaderClick.h"

#include <QPointer>
#include <QWidget>

class VLDisclosureButton;
class VLErrorButton;
class VLExpandableViewDelegate;

// A collapsible section of the item editor's rows: a 30-point header with a triangle, a title and a warning
// button above a detail view. The configurable view around it animates the change.
class VLExpandableView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int HeaderHeight = 30;

    explicit VLExpandableView(QWidget *parent = nullptr);

    QString title() const { return m_title; }
    // Also the triangle's accessible name.
    void setTitle(const QString &title);
    // Names the section for its delegate.
    QString identifier() const { return m_identifier; }
    void setIdentifier(const QString &identifier) { m_identifier = identifier; }
    QWidget *detailView() const { return m_detailView; }
    // An open section takes the detail's width and its height plus the header's.
    void setDetailView(QWidget *detailView);
    int detailHeight() const;
    bool detailVisible() const { return m_detailVisible; }
    // Stores the state and turns the triangle; moves nothing.
    void setDetailVisible(bool detailVisible);
    bool drawBottomBorder() const { return m_drawBottomBorder; }
    void setDrawBottomBorder(bool drawBottomBorder);
    VLExpandableViewDelegate *delegate() const { return m_delegate; }
    // Not owned.
    void setDelegate(VLExpandableViewDelegate *delegate) { m_delegate = delegate; }

    VLDisclosureButton *disclosureButton() const { return m_disclosureButton; }
    // Hidden until the delegate gives it an error.
    VLErrorButton *errorButton() const { return m_errorButton; }

    QRect headerRect() const;
    QRect disclosureButtonRect() const;
    QRect errorButtonRect() const;
    QRect textRect() const;

    // Whether the delegate wants the section closed when the rows load.
    bool shouldCollapseDetailOnLoad();

public slots:
    // Flips the section, lets the configurable view show it, then tells the delegate.
    void toggleDetailView();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QRect clickableRect() const;

    QString m_title;
    QString m_identifier;
    QPointer<QWidget> m_detailView;
    int m_detailHeight = 0;
    bool m_detailVisible = true;
    bool m_drawBottomBorder = false;
    VLHeaderClick m_headerClick;
    VLExpandableViewDelegate *m_delegate = nullptr;
    VLDisclosureButton *m_disclosureButton;
    VLErrorButton *m_errorButton;
};
