#include "VLItemErrorPanel.h"

#include "controls/VLErrorLists.h"
#include "editors/VLItemEditController.h"
#include "model/VLFeedItem.h"
#include "platform/VLHelp.h"
#include "platform/VLLog.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

VLItemErrorPanel::VLItemErrorPanel(QWidget *parent)
    : VLErrorPanel(parent), m_refreshButton(new QPushButton(tr("Refresh"), this)),
      m_helpButton(new QToolButton(this))
{
    auto *bottomBar = new QWidget(this);
    bottomBar->setFixedHeight(BottomBarHeight);
    auto *barLayout = new QHBoxLayout(bottomBar);
    barLayout->setContentsMargins(6, 0, 6, 0);
    barLayout->addWidget(m_refreshButton);
    barLayout->addStretch();
    barLayout->addWidget(m_helpButton);
    panelLayout()->addWidget(bottomBar);

    m_refreshButton->setAutoDefault(false);
    m_helpButton->setIcon(style()->standardIcon(QStyle::SP_DialogHelpButton));
    m_helpButton->setAutoRaise(true);
    m_helpButton->setAccessibleName(tr("Help"));
    connect(m_refreshButton, &QPushButton::clicked, this, &VLItemErrorPanel::refresh);
    connect(m_helpButton, &QToolButton::clicked, this, &VLItemErrorPanel::showValidationHelp);
    updateTitle();
}

VLItemErrorPanel::~VLItemErrorPanel()
{
    setItem(nullptr);
}

VLItemEditController *VLItemErrorPanel::editController() const
{
    return m_editController;
}

void VLItemErrorPanel::setEditController(VLItemEditController *editController)
{
    m_editController = editController;
}

void VLItemErrorPanel::showPanelForItem(const std::shared_ptr<VLFeedItem> &item)
{
    setItem(item);
    showPanel();
}

void VLItemErrorPanel::setItem(const std::shared_ptr<VLFeedItem> &item)
{
    if (m_item)
        m_item->removeTitleObserver(m_titleObserver);
    m_item = item;
    if (m_item)
        m_titleObserver = m_item->addTitleObserver([this] { updateTitle(); });
    updateTitle();
}

QString VLItemErrorPanel::panelTitle() const
{
    if (!m_item || m_item->title().isEmpty())
        return tr("Errors for untitled item.");
    return tr("Errors for \"%1\"").arg(m_item->title());
}

void VLItemErrorPanel::updateTitle()
{
    setWindowTitle(panelTitle());
}

void VLItemErrorPanel::refreshErrors()
{
    setErrors(m_item ? VLErrorLists::errorsOfItem(*m_item) : QList<VLError>());
}

void VLItemErrorPanel::refresh()
{
    if (m_editController) {
        if (!m_editController->commitEditing())
            return;
        // A save or a revert gives the editor a new copy of the item: list the one it edits now.
        if (m_editController->item() != m_item)
            setItem(m_editController->item());
    }
    refreshErrors();
}

void VLItemErrorPanel::showValidationHelp()
{
    if (!VLHelp::openHelpAnchor(QStringLiteral("validate_feed")))
        VLLog::log("The help page on validation could not be opened");
}
