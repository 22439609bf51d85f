#pragma once

#include <QString>

#include <memory>

class VLSidebarController;
class VLFeed;
class VLPublishJob;

// What the sidebar tells and asks of the library window that holds it.
class VLSidebarControllerDelegate
{
public:
    virtual ~VLSidebarControllerDelegate() = default;
    // The selection changed (the library window retitles itself and updates its view buttons).
    virtual void sidebarControllerSelectedFeedDidChange(VLSidebarController *sidebarController,
                                                        const std::shared_ptr<VLFeed> &feed) = 0;
    // What the sidebar asks of the library window.
    virtual QString windowTitle() const = 0; // the title for the current selection
    virtual void showItemsView() = 0;        // shows the Items detail view
    virtual bool commitFeedEditing() = 0;    // the feed view's pending edits committed? (outline focus)
    // The error alert of a feed's publish job that the publish manager still holds.
    virtual void showErrorAlertForPublishJob(const std::shared_ptr<VLPublishJob> &job) = 0;
};
