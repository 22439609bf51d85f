#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidgetAction>

#include <optional>

// One item a toolbar can show, known by its identifier: a widget (its view), or, without one, only a member
// of a group. Its menu form stands in for it where the toolbar shows text only. Items are made once and
// shown again and again: taking one out of the toolbar keeps it, and its view, for the next arrangement.
class VLToolbarItem : public QWidgetAction
{
    Q_OBJECT

public:
    VLToolbarItem(const QString &itemIdentifier, QObject *parent);

    QString itemIdentifier() const { return m_itemIdentifier; }
    QString label() const { return text(); }
    void setLabel(const QString &label) { setText(label); }
    // The name in the customise dialog; the label when unset.
    QString paletteLabel() const { return m_paletteLabel.isEmpty() ? label() : m_paletteLabel; }
    void setPaletteLabel(const QString &paletteLabel) { m_paletteLabel = paletteLabel; }

    // The widget shown in the toolbar; null for a plain item. The item takes ownership.
    QWidget *view() const { return defaultWidget(); }
    void setView(QWidget *view) { setDefaultWidget(view); }

    // The last object asked for a target.
    QObject *applicationController() const { return m_applicationController; }
    void setApplicationController(QObject *controller) { m_applicationController = controller; }

    // The menu entry standing for the item; it is enabled with the item. The item takes ownership.
    QAction *menuFormRepresentation() const { return m_menuFormRepresentation; }
    void setMenuFormRepresentation(QAction *menuFormRepresentation);
    // What a text-only toolbar shows for the item: its menu form, if any.
    virtual QList<QAction *> menuFormRepresentations() const;

    // Sets the enabled state from what the view's own target says: only an item with a view whose target
    // has validateToolbarItem is changed, so an item without a view is never disabled here.
    virtual void validate();

protected:
    // The target's answer to `Q_INVOKABLE bool validateToolbarItem(VLToolbarItem *item)`, when it has one.
    static std::optional<bool> targetValidation(QObject *target, VLToolbarItem *item);

private:
    QString m_itemIdentifier;
    QString m_paletteLabel;
    QPointer<QObject> m_applicationController;
    QPointer<QAction> m_menuFormRepresentation;
};
