/*
 * Closes item editors and category editors as one request with a single answer. The public methods
 * gather the windows with a close call for each, and startCloseRequest puts the windows on the
 * waiting list m_editorsToClose, observes the will-close and did-cancel-close notifications, and
 * then makes the calls. Each waiting window that closes leaves the list; the last one ends the
 * request with true, while a cancel by a waiting window ends it with false. One request runs at a
 * time, and its handler is posted to the main queue instead of being called on the spot.
 */
#include "VLItemEditManager.h"

#include "VLItemCategoriesController.h"
#include "VLItemEditController.h"

#include "controls/VLWindowCloseNotifications.h"
#include "model/VLFeedItem.h"
#include "platform/VLMainQueue.h"
#include "platform/VLNotificationCenter.h"

VLItemEditManager::CloseMember VLItemEditManager::editorCloseMember(VLItemEditController *editor)
{
    // The pointer is guarded because the call runs later, in the loop of startCloseRequest, when
    // closing an earlier member may already have destroyed this editor.
    return {editor->window(), [editor = QPointer(editor)] {
                if (editor)
                    editor->closeWindow();
            }};
}

void VLItemEditManager::closeAllEditorsWithCompletionHandler(CloseCompletionHandler handler)
{
    QList<CloseMember> members;
    for (VLItemEditController *editor : m_editors)
        members.append(editorCloseMember(editor));
    for (VLItemCategoriesController *controller : m_categoryEditors)
        members.append({controller, [controller = QPointer(controller)] {
                            if (controller)
                                controller->closeWindow();
                        }});
    startCloseRequest(members, std::move(handler));
}

void VLItemEditManager::closeEditorsForItems(const QList<std::shared_ptr<VLFeedItem>> &items,
                                             CloseCompletionHandler handler)
{
    QList<CloseMember> members;
    QList<VLItemEditController *> found;
    for (const std::shared_ptr<VLFeedItem> &item : items) {
        // Items without an open editor add nothing. If that holds for the whole list, the request
        // is empty and is answered with true.
        VLItemEditController *editor = existingEditorForItem(item->feed().get(), item->guid());
        // An item and its draft name the same editor.
        if (!editor || found.contains(editor))
            continue;
        found.append(editor);
        members.append(editorCloseMember(editor));
    }
    startCloseRequest(members, std::move(handler));
}

void VLItemEditManager::startCloseRequest(const QList<CloseMember> &members, CloseCompletionHandler handler)
{
    // The caller of a request that is replaced hears that it did not complete.
    if (m_closeCompletionHandler)
        endCloseRequest(false);
    // With nothing to wait for, no notification would ever end the request, so it is answered
    // here, before the handler is stored or an observer is added.
    if (members.isEmpty()) {
        VLMainQueue::post([handler = std::move(handler)] { handler(true); });
        return;
    }
    // A stored handler marks a request as running. It has to be in place before the close calls,
    // since the last window may close during them and endCloseRequest takes the handler from here.
    m_closeCompletionHandler = std::move(handler);
    // The waiting list is complete before the first close call. With editors A and B it goes from
    // [A, B] to [B] to empty; if it were filled one by one, A closing at once would empty it and
    // report true while B is still open.
    for (const CloseMember &member : members)
        m_editorsToClose.append(member.window.data());
    VLNotificationCenter &center = VLNotificationCenter::defaultCenter();
    m_closeObservers.append(center.addObserver(VLWindowWillCloseNotification, nullptr,
                                               [this](const VLNotification &notification) {
                                                   memberWillClose(notification.objectAs<QWidget>());
                                               }));
    m_closeObservers.append(center.addObserver(VLWindowDidCancelCloseNotification, nullptr,
                                               [this](const VLNotification &notification) {
                                                   if (m_editorsToClose.contains(notification.objectAs<QWidget>()))
                                                       endCloseRequest(false);
                                               }));
    // This runs over the members passed in and not over m_editorsToClose, which shrinks as windows
    // close during the loop.
    for (const CloseMember &member : members)
        member.close();
}

void VLItemEditManager::memberWillClose(const QWidget *window)
{
    // Windows outside the request, and windows already counted, are not on the list and must not
    // end the request.
    if (!m_editorsToClose.removeOne(window))
        return;
    if (m_editorsToClose.isEmpty())
        endCloseRequest(true);
}

void VLItemEditManager::endCloseRequest(bool allClosed)
{
    for (const quint64 token : std::as_const(m_closeObservers))
        VLNotificationCenter::defaultCenter().removeObserver(token);
    m_closeObservers.clear();
    m_editorsToClose.clear();
    // The exchange leaves the stored handler empty, so a request started from the handler does not
    // take this one for still running and end it a second time.
    VLMainQueue::post([handler = std::exchange(m_closeCompletionHandler, {}), allClosed] { handler(allClosed); });
}
