/*
 * Switches the editor window between its edit, preview and template views. Segments, swipes and
 * the show methods all end in switchToMode(), which commits the edits, takes out the current view
 * and lets one of the enter methods install the next. The template view may need a larger window,
 * so the frames before and after that growth are kept in m_editViewWindowFrame and
 * m_templateViewWindowFrame. The way back uses them to decide whether the earlier frame returns.
 */
#include "VLItemEditController.h"

#include "VLConfigurableView.h"
#include "VLExpandableView.h"
#include "VLItemEditWindow.h"
#include "VLItemEditorModes.h"
#include "VLEditTemplateController.h"
#include "VLItemToolbarController.h"

#include "controls/VLInfoSegmentedControl.h"
#include "controls/VLToolbar.h"
#include "controls/VLWindowFrameFitting.h"
#include "editing/ui/VLItemPreviewController.h"
#include "editing/ui/VLPreviewView.h"
#include "platform/VLUserDefaults.h"

#include <QLayout>
#include <QWidget>

const QString VLItemEditController::AlwaysUseLightColorsKey = QStringLiteral("VLEditorAlwaysUseLightColors");

namespace {

// A light palette whatever the desktop's colours: black text on white and light grey.
QPalette lightEditorPalette()
{
    // The constructor works out the remaining shades from these button and window colours. The
    // roles set below hold for every colour group, so disabled text is black as well.
    QPalette palette(QColor(0xec, 0xec, 0xec), QColor(0xec, 0xec, 0xec));
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::AlternateBase, QColor(0xf5, 0xf5, 0xf5));
    palette.setColor(QPalette::Text, Qt::black);
    palette.setColor(QPalette::WindowText, Qt::black);
    palette.setColor(QPalette::ButtonText, Qt::black);
    palette.setColor(QPalette::PlaceholderText, QColor(0, 0, 0, 0x60));
    return palette;
}

} // namespace

void VLItemEditController::showEditView(QObject *)
{
    switchToMode(VLItemEditorModes::Edit);
}

void VLItemEditController::showPreview(QObject *)
{
    switchToMode(VLItemEditorModes::Preview);
}

void VLItemEditController::showTemplate(QObject *)
{
    switchToMode(VLItemEditorModes::Template);
}

void VLItemEditController::changeEditMode(QObject *sender)
{
    const auto *control = qobject_cast<const VLInfoSegmentedControl *>(sender);
    // A sender that is not a segmented control counts as segment -1, that is, no selection.
    const std::optional<int> mode = VLItemEditorModes::modeForSegment(control ? int(control->selectedSegment()) : -1);
    if (!mode)
        return;
    switch (*mode) {
    case VLItemEditorModes::Template:
        showTemplate(this);
        break;
    case VLItemEditorModes::Preview:
        showPreview(this);
        break;
    default:
        showEditView(this);
        break;
    }
}

void VLItemEditController::swipeWithEvent(double horizontalDelta)
{
    if (const std::optional<int> mode = VLItemEditorModes::modeForSwipe(m_selectedView, horizontalDelta))
        switchToMode(*mode);
}

// Does nothing if the mode is already current. Otherwise the commit comes first, because the other
// views are given m_item and should show what was just typed.
void VLItemEditController::switchToMode(int mode)
{
    if (m_selectedView == mode)
        return;
    window();
    if (!commitEditing()) {
        // A refused commit keeps the old mode, but a click may already have moved the segments. If
        // Preview was clicked in edit mode, this puts the control back on Edit.
        showSelectedModeInToolbar();
        return;
    }
    m_selectedView = mode;
    // Taking the view out keeps it alive for the next switch; setCentralWidget() would delete a
    // view it replaces.
    if (QWidget *current = m_window->takeCentralWidget())
        current->hide();
    switch (mode) {
    case VLItemEditorModes::Template:
        enterTemplateMode();
        break;
    case VLItemEditorModes::Preview:
        enterPreviewMode();
        break;
    default:
        enterEditMode();
        break;
    }
    showSelectedModeInToolbar();
}

void VLItemEditController::showSelectedModeInToolbar()
{
    if (!m_toolbarController)
        return;
    m_toolbarController->modeControl()->setSelectedSegment(m_selectedView);
    m_toolbarController->setSelectedItemIdentifier(VLItemEditorModes::toolbarIdentifierForSelectedView(m_selectedView));
}

void VLItemEditController::installContentView(QWidget *view)
{
    m_window->setCentralWidget(view);
    // The view may have been hidden by an earlier switch. The palette is set here too, because
    // updateEditorAppearance() reaches only the view now in the window.
    view->show();
    updateEditorAppearance();
}

void VLItemEditController::enterTemplateMode()
{
    VLEditTemplateController *templateController = editTemplateController();
    // Noted before the template view can change the window's size.
    m_editViewWindowFrame = m_window->geometry();
    installContentView(templateController->view());
    // Measured before the new minimum is set, since that alone can enlarge the window and hide the
    // size it had.
    const QSize content = windowContentSize();
    setWindowContentSizeLimits(VLItemEditorModes::TemplateMinimumContentSize, false);
    if (const std::optional<QSize> grown = VLItemEditorModes::templateContentSize(content))
        resizeKeepingTopEdge(*grown);
    // Taken after the resizing, so that on leaving the template the window's frame can be compared
    // with the one this method left.
    m_templateViewWindowFrame = m_window->geometry();
    templateController->showTemplateForItem(m_item);
}

void VLItemEditController::enterEditMode()
{
    installContentView(m_configurableView);
    // Decided first, because the steps below change the geometry that it compares.
    const bool restoreDue = VLItemEditorModes::shouldRestoreEditFrame(m_templateViewWindowFrame, m_window->geometry(),
                                                                      m_editViewWindowFrame);
    if (m_needsReload) {
        // The rows' least size goes first: a window is never set smaller than its least size.
        if (restoreDue) {
            setWindowContentSizeLimits(m_configurableView->contentMinSize(), false);
            m_window->setGeometry(m_editViewWindowFrame);
        }
        // Dropped on both ways through this method, so a later switch does not compare against
        // this visit to the template.
        m_templateViewWindowFrame = QRect();
        m_configurableView->reloadViews();
        updateDescriptionText();
        m_needsReload = false;
        return;
    }
    const QSize minimum = m_configurableView->contentMinSize();
    setWindowContentSizeLimits(minimum, true);
    std::optional<int> editContentWidth;
    // Turns the saved window width into a content width by taking off what the window adds around
    // its central view. With a saved width of 640, a window 900 wide and content 890 wide, the
    // result is 640 - 10 = 630.
    if (restoreDue)
        editContentWidth = m_editViewWindowFrame.width() - (m_window->width() - windowContentSize().width());
    m_templateViewWindowFrame = QRect();
    if (const std::optional<QSize> size =
            VLItemEditorModes::editContentSize(windowContentSize(), minimum, editContentWidth))
        resizeKeepingTopEdge(*size);
}

void VLItemEditController::enterPreviewMode()
{
    if (!m_previewController)
        m_previewController = std::make_unique<VLItemPreviewController>();
    installContentView(m_previewController->view());
    m_previewController->showPreviewForItem(m_item);
    m_previewController->previewView()->webView()->setFocus(Qt::OtherFocusReason);
    const bool restoreDue = VLItemEditorModes::shouldRestoreEditFrame(m_templateViewWindowFrame, m_window->geometry(),
                                                                      m_editViewWindowFrame);
    // Preview keeps the least size of the edit rows. It replaces the template's minimum before the
    // saved frame is set, or that frame could be held at the larger size.
    setWindowContentSizeLimits(m_configurableView->contentMinSize(), true);
    if (restoreDue)
        m_window->setGeometry(m_editViewWindowFrame);
    m_templateViewWindowFrame = QRect();
}

QSize VLItemEditController::windowContentSize() const
{
    QWidget *content = m_window ? m_window->centralWidget() : nullptr;
    if (!content)
        return QSize();
    // A view just installed has its place only once the window's layout has run.
    m_window->layout()->activate();
    return content->size();
}

void VLItemEditController::setWindowContentSizeLimits(const QSize &minimum, bool unboundedMaximum)
{
    // The minimum is meant for the content, so the space taken by menu bar and toolbar is added.
    // For a minimum of 600 by 400, a window of 620 by 480 and content of 620 by 430, the window's
    // minimum becomes 600 by 450.
    m_window->setMinimumSize(minimum + (m_window->size() - windowContentSize()));
    if (unboundedMaximum)
        m_window->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
}

void VLItemEditController::resizeKeepingTopEdge(const QSize &contentSize)
{
    const QSize extra = m_window->size() - windowContentSize();
    m_window->setGeometry(VLWindowFrameFitting::geometryKeepingTopEdge(m_window, contentSize + extra));
}

void VLItemEditController::updateEditorAppearance()
{
    QWidget *content = m_window ? m_window->centralWidget() : nullptr;
    if (!content)
        return;
    // An empty palette withdraws the light colours, and the view inherits its colours again.
    if (VLUserDefaults::standardUserDefaults().boolForKey(AlwaysUseLightColorsKey))
        content->setPalette(lightEditorPalette());
    else
        content->setPalette(QPalette());
}
