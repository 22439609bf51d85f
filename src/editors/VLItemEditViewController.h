#pragma once

#include "VLItemEditPaneRows.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <memory>

class QWidget;
class VLFeed;
class VLFeedItem;
class VLItemEditController;
class VLItemObjectController;
class VLUndoManager;

// The base of the item editor's extension panes: the editor's working copy of the item, the editor and its
// undo manager, and the pane's rows by identifier, in order. A pane builds its rows in its constructor, so
// they are complete once it is made. Owned by the editor, which hands every new working copy on.
class VLItemEditViewController : public QObject, public VLItemEditPaneRows
{
    Q_OBJECT

public:
    VLItemEditViewController(std::shared_ptr<VLFeedItem> item, VLItemEditController &itemEditController);
    // The rows go with the pane, wherever the editor placed them.
    ~VLItemEditViewController() override;

    VLItemEditController &itemEditController() const { return m_itemEditController; }
    std::shared_ptr<VLFeedItem> item() const { return m_item; }
    virtual void setItem(const std::shared_ptr<VLFeedItem> &item);
    std::shared_ptr<VLFeed> feed() const;
    // The editor's undo manager.
    VLUndoManager *undoManager() const;

    // Identifier to row; the rows of itemIdentifiers.
    QHash<QString, QWidget *> itemViews() const;
    QStringList itemIdentifiers() const override { return m_itemIdentifiers; }
    QWidget *itemViewForIdentifier(const QString &identifier) const override { return m_itemViews.value(identifier); }
    // The rows show the item's values again (it was changed elsewhere).
    virtual void refresh();
    // Commits the rows bound through attributesController(); false when an edit cannot be committed (the
    // pane says why).
    virtual bool commitEditing();

protected:
    void addItemView(const QString &identifier, QWidget *view);
    // Shows and commits the item's values in the pane's rows; shows them again after undo, redo and a new
    // working copy.
    VLItemObjectController *attributesController();
    // The editor's window, for the pane's sheets and alerts; none before the editor shows it.
    QWidget *parentWindow() const;

private:
    VLItemEditController &m_itemEditController;
    std::shared_ptr<VLFeedItem> m_item;
    VLItemObjectController *m_attributesController = nullptr;
    QList<quint64> m_undoObservers;
    // The editor's window may go first.
    QHash<QString, QPointer<QWidget>> m_itemViews;
    QStringList m_itemIdentifiers;
};
