/*
 * Runs the New Feed sheet in two steps, choosing a template and then filling in the feed's
 * details. Opening the sheet resets the fields; next leads from the first step to the second,
 * where it validates and creates the feed, and previous leads back. Both steps share one clip
 * area, in which showView swaps the views and resizes the sheet. The other ways out go through
 * endWith, whose code tells a cancel, a file import and a download apart.
 */
#include "VLNewFeedPanel.h"

#include "VLNewFeedFilename.h"
#include "VLNewFeedSizing.h"
#include "VLNewFeedSteps.h"

#include "controls/VLDisclosureView.h"
#include "controls/VLNewFeedPanelErrorController.h"
#include "editors/VLChooseTemplateController.h"
#include "editors/VLTemplateCollectionView.h"
#include "feedxml/VLSparkleSettings.h"
#include "feedxml/VLiTunesChannelAttributes.h"
#include "feedxml/VLiTunesOwner.h"
#include "model/VLFolder.h"
#include "model/VLLibrary.h"
#include "model/VLLibraryManager.h"
#include "model/VLLibraryObject.h"
#include "platform/VLAddressBook.h"
#include "platform/VLAlert.h"
#include "platform/VLApplication.h"
#include "platform/VLHelp.h"

#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

VLNewFeedPanel::VLNewFeedPanel(QWidget *parent)
    : VLSheetDialog(parent), m_library(VLLibraryManager::sharedManager().library()),
      m_addressBook(&VLAddressBook::sharedAddressBook())
{
    setWindowTitle(tr("New Feed"));
    buildWindow();
}

VLNewFeedPanel::~VLNewFeedPanel()
{
    // Child widgets are deleted in the QWidget destructor, when this class's members are already
    // gone, so the view must have no data source to ask by then.
    m_disclosureView->setDataSource(nullptr);
}

void VLNewFeedPanel::showNewFeedSheetForWindow(QWidget *window, bool quitOnClose,
                                               const std::shared_ptr<VLFolder> &selectedFolder,
                                               CompletionHandler handler)
{
    // Set before showTemplateStep, because the title of the previous button depends on it.
    m_shouldQuitOnClose = quitOnClose;
    showTemplateStep();
    setSelectedFolder(selectedFolder);
    resetFields();
    beginSheet(window, std::move(handler));
    // showTemplateStep gave the grid the focus before the sheet was opened, so it is given again
    // now.
    m_chooser->collectionView()->setFocus();
}

void VLNewFeedPanel::resetFields()
{
    // Clearing both file names lets setTitle propose one again. The custom location and its switch
    // are not assigned here.
    m_newFeed.reset();
    m_title.clear();
    m_link.clear();
    m_descriptionText.clear();
    m_filename.clear();
    m_automaticFilename.clear();
    m_errors.clear();
    m_chooser->setSelectedTemplate(m_library ? m_library->defaultTemplate() : nullptr);
    // Read back from the chooser, so the panel holds what is really selected there, which may be
    // nothing.
    setSelectedTemplate(m_chooser->selectedTemplate());

    m_iTunesAttributes = VLLibraryObject::create<VLiTunesChannelAttributes>();
    m_sparkleSettings = VLLibraryObject::create<VLSparkleSettings>();
    m_sparkleSettings->setFrameworkVersion(3);
    chooseSparkleFrameworkVersion(3);

    // A card counts when it has a first and a last name.
    const std::optional<VLAddressBook::Card> me = m_addressBook ? m_addressBook->me() : std::nullopt;
    if (me && !me->firstName.isEmpty() && !me->lastName.isEmpty()) {
        const QString name = me->firstName + QLatin1Char(' ') + me->lastName;
        m_iTunesAttributes->setAuthor(name);
        m_iTunesAttributes->owner()->setName(name);
        // value(0) gives an empty string for a card without an e-mail address.
        m_iTunesAttributes->owner()->setEmail(me->emailAddresses.value(0));
    }
    showFieldValues();
    updateCategoriesPopUp();
    showArtwork();
}

void VLNewFeedPanel::setSelectedTemplate(const std::shared_ptr<VLTemplate> &itemTemplate)
{
    m_selectedTemplate = itemTemplate;
    updateButtons();
}

void VLNewFeedPanel::setTitle(const QString &title)
{
    if (title == m_title)
        return;
    m_title = title;
    // The proposal follows the title until the user types another name. If "News" gave "News.xml",
    // the title "News 2" replaces it, because the name still equals the last proposal; a typed
    // "my.xml" differs and is kept. Emptying the name turns the proposals on again.
    if (m_filename.isEmpty() || m_filename == m_automaticFilename) {
        m_automaticFilename = VLNewFeedFilename::automaticFilename(title, targetDirectory());
        m_filename = m_automaticFilename;
    }
    showFieldValues();
}

void VLNewFeedPanel::setLink(const QUrl &link)
{
    m_link = link;
}

void VLNewFeedPanel::setDescriptionText(const QString &descriptionText)
{
    m_descriptionText = descriptionText;
}

void VLNewFeedPanel::setFilename(const QString &filename)
{
    // m_automaticFilename is left alone, so a name that differs from it counts as the user's own
    // in setTitle.
    m_filename = VLNewFeedFilename::typedFilename(filename);
}

void VLNewFeedPanel::setUseCustomLocation(bool use)
{
    m_useCustomLocation = use;
}

void VLNewFeedPanel::setCustomLocation(const QString &location)
{
    m_customLocation = location;
}

void VLNewFeedPanel::setSelectedFolder(const std::shared_ptr<VLFolder> &folder)
{
    m_selectedFolder = folder;
}

QString VLNewFeedPanel::targetDirectory() const
{
    // With neither a folder nor a custom location in use the directory is empty.
    const QString folderDirectory = m_selectedFolder ? m_selectedFolder->absoluteFilename() : QString();
    return VLNewFeedFilename::targetDirectory(m_useCustomLocation, m_customLocation, folderDirectory);
}

QString VLNewFeedPanel::filePath() const
{
    return VLNewFeedFilename::filePath(targetDirectory(), m_filename);
}

QString VLNewFeedPanel::nextButtonTitle() const
{
    return VLNewFeedSteps::nextButtonTitle(m_currentStep);
}

QString VLNewFeedPanel::prevButtonTitle() const
{
    return VLNewFeedSteps::prevButtonTitle(m_currentStep, m_shouldQuitOnClose);
}

QString VLNewFeedPanel::instructionText() const
{
    return VLNewFeedSteps::instructionText(m_currentStep, m_selectedTemplate.get());
}

// --- Steps.

void VLNewFeedPanel::next()
{
    m_errors.clear();
    if (m_currentStep == VLNewFeedSteps::TemplateStep) {
        // The template decides which information step follows, so it must be set before this
        // point.
        showInformationStep(VLNewFeedSteps::stepForTemplate(m_selectedTemplate.get()));
        m_errorController->refresh();
        return;
    }
    // A failed validation keeps the sheet on its current step.
    if (!validateCurrentStep())
        return;
    // On failure nothing here ends the sheet, so the entries stay for another try.
    VLError error;
    if (!createFeed(&error))
        VLAlert(tr("The feed could not be created."), error.localizedDescription(), {tr("OK")}).runModal();
}

void VLNewFeedPanel::previous()
{
    if (m_currentStep != VLNewFeedSteps::TemplateStep) {
        showTemplateStep();
        return;
    }
    // Only the first-run form quits; the normal form has nothing before its first step.
    if (!m_shouldQuitOnClose)
        return;
    // The sheet is ended before the application is asked to quit.
    endWith(Cancelled);
    VLApplication::terminate();
}

void VLNewFeedPanel::cancel()
{
    endWith(Cancelled);
}

void VLNewFeedPanel::reject()
{
    // QDialog calls reject for the Escape key, so this ends the sheet with the same code as the
    // cancel button.
    cancel();
}

void VLNewFeedPanel::importFile()
{
    // The panel imports nothing itself; it only reports the choice through the return code.
    endWith(ImportFileChosen);
}

void VLNewFeedPanel::importURL()
{
    endWith(DownloadFeedChosen);
}

void VLNewFeedPanel::showNewFeedHelp()
{
    VLHelp::openHelpAnchor(VLNewFeedSteps::helpAnchor(m_currentStep, m_shouldQuitOnClose));
}

void VLNewFeedPanel::endWith(int returnCode)
{
    hide();
    endSheet(returnCode);
}

void VLNewFeedPanel::chooseTemplateControllerDidChooseTemplate(VLChooseTemplateController &,
                                                               const std::shared_ptr<VLTemplate> &chosen)
{
    // Stored before next, which picks the following step from m_selectedTemplate; choosing a
    // template thus also moves on.
    setSelectedTemplate(chosen);
    next();
}

void VLNewFeedPanel::showTemplateStep()
{
    // The step changes first because the button titles and the instruction text are derived from
    // it.
    m_currentStep = VLNewFeedSteps::TemplateStep;
    updateButtons();
    QWidget *grid = m_chooser->view();
    // A grid not laid out yet can be lower than it needs to be, so the larger of the two heights
    // counts.
    const int present = std::max(grid->height(), grid->sizeHint().height());
    showView(grid, VLNewFeedSizing::templateStepHeight(present, maxClipViewHeight()));
    m_chooser->collectionView()->setFocus();
    emit currentStepChanged();
}

void VLNewFeedPanel::showInformationStep(int step)
{
    m_currentStep = step;
    updateButtons();
    // The sections are reloaded and laid out before bestHeight is asked, so the height fits the
    // template just chosen.
    m_disclosureView->reloadItems();
    m_disclosureView->layoutItemViews();
    const int height = VLNewFeedSizing::informationStepHeight(m_disclosureView->bestHeight(), maxClipViewHeight());
    showView(m_informationView, height);
    // The view is reused, so it could still be scrolled down from an earlier visit.
    m_informationView->verticalScrollBar()->setValue(0);
    const bool podcast = VLNewFeedSteps::showsPodcastSections(m_selectedTemplate.get());
    (podcast ? m_iTunesTitleField : m_standardTitleField)->setFocus();
    emit currentStepChanged();
}

int VLNewFeedPanel::maxClipViewHeight() const
{
    const QWidget *parent = parentWindow() ? parentWindow()->window() : nullptr;
    const QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    // The fixed rectangle stands in when there is no screen; without a parent window the available
    // area takes the place of the parent's frame.
    const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    const QRect parentFrame = parent ? parent->frameGeometry() : available;
    const int parentContent = parent ? parent->height() : available.height();
    return VLNewFeedSizing::maxClipViewHeight(parentFrame, parentContent, available, frameGeometry().height(),
                                              m_clipView->height());
}

void VLNewFeedPanel::showView(QWidget *view, int height)
{
    // The outgoing view is only hidden and taken out of the layout, not deleted, so it keeps its
    // contents for the way back.
    if (m_shownView != view) {
        if (m_shownView) {
            m_clipLayout->removeWidget(m_shownView);
            m_shownView->hide();
        }
        m_clipLayout->addWidget(view);
        m_shownView = view;
    }
    view->show();
    view->setMinimumHeight(0);
    view->setFixedHeight(height);
    // Taken before adjustSize changes the size, as the new frame is placed by the old one's top
    // edge and centre. A sheet not yet visible has no position to keep.
    const QRect oldFrame = geometry();
    adjustSize();
    if (isVisible())
        setGeometry(VLNewFeedSizing::frameKeepingTopAndCentre(oldFrame, size()));
}
