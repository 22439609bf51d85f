#pragma once

#include "model/VLItemEditorRegistry.h"

#include <QList>
#include <QPointer>

#include <functional>
#include <memory>

class QWidget;
class VLFeed;
class VLFeedItem;
class VLItemCategoriesController;
class VLItemEditController;

// The one registry of open item editors and Item Categories windows: an item (known by its GUID within its
// feed) has at most one editor, a feed at most one categories window. Closes sets of editors with the
// user's consent and reports the outcome of such a close exactly once. Main thread only.
class VLItemEditManager : public VLItemEditorRegistry
{
public:
    // Made on first use, never released; installs itself as the model's editor registry.
    static VLItemEditManager &sharedManager();

    // The editor of the item (or of its draft), made when there is none; its window is not shown.
    VLItemEditController *editorForItem(const std::shared_ptr<VLFeedItem> &item);
    VLItemEditor *existingEditorForItemWithGUID(const VLFeed *feed, const QString &guid) override;
    VLItemEditController *existingEditorForItem(const VLFeed *feed, const QString &guid) const;
    // Forgets an editor whose window closed; it is destroyed once the current event is done.
    void removeEditor(VLItemEditController *editor);
    // Every open editor in the order it was opened.
    const QList<VLItemEditController *> &editors() const { return m_editors; }

    // Item Categories windows do not count.
    bool hasOpenEditors() const { return !m_editors.isEmpty(); }
    // Whether an editor edits this very item object.
    bool hasEditorForItem(const std::shared_ptr<VLFeedItem> &item) const;
    bool hasEditorForItems(const QList<std::shared_ptr<VLFeedItem>> &items) const;
    QList<std::shared_ptr<VLFeedItem>> itemsForOpenEditingWindows() const;
    // Every open editor commits its fields and writes its draft file, edited or not.
    void autosaveAllEditors();
    // Closes without asking, and forgets, the editors of these very item objects.
    void closeAndRemoveEditorsForItems(const QList<std::shared_ptr<VLFeedItem>> &items) override;

    VLItemCategoriesController *categoryEditorForFeed(const std::shared_ptr<VLFeed> &feed);
    void removeCategoryEditor(VLItemCategoriesController *controller);
    const QList<VLItemCategoriesController *> &categoryEditors() const { return m_categoryEditors; }

    // Asks every item editor and categories window (or the editors of the items, found by GUID) to close;
    // questions may be open on several windows at once. The handler runs once, from the main queue after
    // the call returned: true when all closed, false as soon as one stays open. A new request ends a
    // pending one with false first.
    using CloseCompletionHandler = std::function<void(bool allClosed)>;
    void closeAllEditorsWithCompletionHandler(CloseCompletionHandler handler);
    void closeEditorsForItems(const QList<std::shared_ptr<VLFeedItem>> &items, CloseCompletionHandler handler);

private:
    VLItemEditManager() = default;

    struct CloseMember
    {
        QPointer<QWidget> window;
        std::function<void()> close;
    };
    static CloseMember editorCloseMember(VLItemEditController *editor);
    void startCloseRequest(const QList<CloseMember> &members, CloseCompletionHandler handler);
    void memberWillClose(const QWidget *window);
    void endCloseRequest(bool allClosed);

    QList<VLItemEditController *> m_editors;
    QList<VLItemCategoriesController *> m_categoryEditors;
    QList<const QWidget *> m_editorsToClose;
    CloseCompletionHandler m_closeCompletionHandler;
    QList<quint64> m_closeObservers;
};
