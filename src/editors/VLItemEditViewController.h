#pragma once

#include "VLItemEditPaneRows.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <memory>

class VLFeed;
class VLFeedItem;
class VLItemEditController;
class VLUndoManager;

// The base of the item editor's extension panes: the edited item and the undo manager are the editor's,
// and the pane offers its rows by identifier, in order. Owned by the editor.
class VLItemEditViewController : public QObject, public VLItemEditPaneRows
{
    Q_OBJECT

public:
    explicit VLItemEditViewController(VLItemEditController &itemEditController);
    // The rows go with the pane, wherever the editor placed them.
    ~VLItemEditViewController() override;

    VLItemEditController &itemEditController() const { return m_itemEditController; }
    std::shared_ptr<VLFeedItem> item() const;
    std::shared_ptr<VLFeed> feed() const;
    VLUndoManager *undoManager() const;

    QStringList itemIdentifiers() const override { return m_itemIdentifiers; }
    QWidget *itemViewForIdentifier(const QString &identifier) const override { return m_itemViews.value(identifier); }
    // False when an edit cannot be committed (the pane says why).
    virtual bool commitEditing() { return true; }

protected:
    void addItemView(const QString &identifier, QWidget *view);

private:
    VLItemEditController &m_itemEditController;
    // The editor's window may go first.
    QHash<QString, QPointer<QWidget>> m_itemViews;
    QStringList m_itemIdentifiers;
};
