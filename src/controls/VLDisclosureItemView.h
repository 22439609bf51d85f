#pragma once

#include "VLHeaderClick.h"

#include <QColor>
#include <QPointer>
#include <QStringList>
#include <QWidget>

class VLDisclosureButton;

// One collapsible section of a section stack: a 32-point header with a disclosure triangle and a bold title,
// above a detail view. The stack lays sections out and animates them; a section only flips its own state.
class VLDisclosureItemView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int HeaderHeight = 32;

    explicit VLDisclosureItemView(QWidget *parent = nullptr);

    QString title() const { return m_title; }
    // Also the accessible name of the section and of its triangle.
    void setTitle(const QString &title);
    // Names the section in the stack's remembered state; unique within one stack.
    QString identifier() const { return m_identifier; }
    void setIdentifier(const QString &identifier) { m_identifier = identifier; }

    QWidget *detailView() const { return m_detailView; }
    // Sizes the section to the detail's width and its height plus the header's. Called once per section.
    void setDetailView(QWidget *detailView);
    // The height the detail takes while shown.
    int detailHeight() const;

    bool detailVisible() const { return m_detailVisible; }
    // Stores the flag and turns the triangle; lays nothing out.
    void setDetailVisible(bool detailVisible);

    bool drawBottomBorder() const { return m_drawBottomBorder; }
    void setDrawBottomBorder(bool drawBottomBorder);
    QColor backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const QColor &color);
    // Carried for the panes; the stack does not look at it.
    bool canBeHidden() const { return m_canBeHidden; }
    void setCanBeHidden(bool canBeHidden) { m_canBeHidden = canBeHidden; }
    // The owning pane; the stack never calls it.
    QObject *delegate() const { return m_delegate; }
    void setDelegate(QObject *delegate) { m_delegate = delegate; }

    VLDisclosureButton *disclosureButton() const { return m_disclosureButton; }
    QRect headerRect() const;
    QRect triangleRect() const;
    QRect titleRect() const;

    // The title and the detail's words, each once.
    QStringList searchableTerms() const;

public slots:
    // Flips the section and asks the enclosing stack to show the change.
    void toggleDetailView();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QFont titleFont() const;
    void placeDetailContainer();

    QString m_title;
    QString m_identifier;
    QPointer<QWidget> m_detailView;
    QWidget *m_container = nullptr;
    VLDisclosureButton *m_disclosureButton = nullptr;
    bool m_detailVisible = true;
    bool m_drawBottomBorder = true;
    bool m_canBeHidden = true;
    int m_detailHeight = 0;
    VLHeaderClick m_titleClick;
    QColor m_backgroundColor;
    QPointer<QObject> m_delegate;
};
