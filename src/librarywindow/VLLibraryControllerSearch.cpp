#include "VLLibraryController.h"

#include "editors/VLFeedViewController.h"
#include "editors/VLSettingsViewController.h"

#include <QLineEdit>

void VLLibraryController::search(const QLineEdit *searchField)
{
    if (m_selectedLibraryView == FeedView)
        m_feedViewController->search(searchField->text());
    else if (m_selectedLibraryView == SettingsView)
        m_settingsViewController->search(searchField->text());
}
