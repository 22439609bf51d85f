#include "VLLibraryController.h"

#include "editors/VLFeedViewController.h"
#include "editors/VLSettingsViewController.h"
#include "librarywindow/VLItemsArrayController.h"
#include "librarywindow/VLLibraryItemsController.h"
#include "librarywindow/VLLibraryToolbarController.h"

#include <QLineEdit>

void VLLibraryController::search()
{
    const QString text = m_toolbarController->searchField()->text();
    if (m_selectedLibraryView == FeedView) {
        m_feedViewController->search(text);
    } else if (m_selectedLibraryView == SettingsView) {
        m_settingsViewController->search(text);
    } else if (detailView() == m_libraryItemsController) {
        // The list also follows the field by itself; a rearrangement already queued is not queued twice.
        if (VLItemsArrayController *array = m_libraryItemsController->itemsArrayController())
            array->search();
    }
}
