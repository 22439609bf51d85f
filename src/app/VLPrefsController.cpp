/*
 * Runs the preferences window: a toolbar item or a caller asks for a pane, paneInSlot makes it on
 * first use, and showPrefsWithController does the switch. The pane being left can refuse;
 * otherwise an earlier switch is settled, the window is fitted to the new pane and the two
 * cross-fade. m_animation and m_finishSwitch together describe a switch in progress, and
 * finishSwitch ends it, called either when the animation finishes or by the next switch. Closing
 * the window asks the current pane the same question as switching does.
 */
#include "VLPrefsController.h"

#include "VLAdvancedPrefsController.h"
#include "VLEditorPrefsController.h"
#include "VLFontsPrefsController.h"
#include "VLGeneralPrefsController.h"
#include "VLItemTemplatePrefsController.h"
#include "VLMarkdownPrefsController.h"
#include "VLPodcastPrefsController.h"
#include "VLPrefsToolbarController.h"
#include "VLPrefsWindow.h"
#include "VLPreviewPrefsController.h"
#include "VLPublishPrefsController.h"
#include "VLSWUpdatePrefsController.h"

#include "controls/VLToolbar.h"

#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QScreen>

VLPrefsController::VLPrefsController(VLSoftwareUpdater *updater, QObject *parent)
    : QObject(parent), m_window(new VLPrefsWindow), m_toolbarController(new VLPrefsToolbarController(this)),
      m_contentView(new QWidget), m_updater(updater)
{
    // The window has no parent, so the destructor deletes it; the toolbar and the content view
    // pass to it through addToolBar and setCentralWidget.
    m_window->setObjectName(QStringLiteral("Preferences"));
    m_window->setWindowTitle(tr("Preferences"));
    m_window->setShouldCloseHandler([this] { return windowShouldClose(); });
    m_toolbarController->setApplicationController(this);
    m_window->addToolBar(m_toolbarController->toolbar());
    m_window->setCentralWidget(m_contentView);
}

VLPrefsController::~VLPrefsController()
{
    // The animation writes to the window, so it stops before the window goes; the end step of the
    // switch is not run.
    if (m_animation)
        m_animation->stop();
    // The window has taken the toolbar; the toolbar controller's items go before it.
    delete m_window;
}

QRect VLPrefsController::windowFrameForContentSize(const QRect &frame, const QSize &contentSize)
{
    return QRect(frame.topLeft(), contentSize);
}

void VLPrefsController::showPrefsWindow()
{
    if (!m_currentPane) {
        // With no earlier pane the switch is not animated, so the window already has its final
        // size when it is centred below.
        showGeneralPrefs();
        if (const QScreen *screen = QGuiApplication::primaryScreen()) {
            QRect frame = m_window->geometry();
            frame.moveCenter(screen->availableGeometry().center());
            m_window->setGeometry(frame);
        }
    }
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

bool VLPrefsController::windowShouldClose()
{
    return !m_currentPane || m_currentPane->endShowPrefs();
}

template <typename Pane, typename... Arguments>
Pane *VLPrefsController::paneInSlot(QPointer<Pane> &slot, Arguments... arguments)
{
    // A QPointer turns null if its pane is destroyed, and the next request then makes a new one.
    if (!slot) {
        slot = new Pane(m_window, arguments...);
        slot->setParent(m_contentView);
        // Hidden explicitly, or the pane would appear together with its parent before its turn.
        slot->hide();
    }
    return slot;
}

void VLPrefsController::showGeneralPrefs()
{
    showPrefsWithController(paneInSlot(m_generalPrefs));
}

void VLPrefsController::showEditorPrefs()
{
    showPrefsWithController(paneInSlot(m_editorPrefs));
}

void VLPrefsController::showFontsPrefs()
{
    showPrefsWithController(paneInSlot(m_fontsPrefs));
}

void VLPrefsController::showPreviewPrefs()
{
    showPrefsWithController(paneInSlot(m_previewPrefs));
}

void VLPrefsController::showPodcastPrefs()
{
    showPrefsWithController(paneInSlot(m_podcastPrefs));
}

void VLPrefsController::showItemTemplatePrefs()
{
    showPrefsWithController(paneInSlot(m_itemTemplatePrefs));
}

void VLPrefsController::showPublishPrefs()
{
    showPrefsWithController(paneInSlot(m_publishPrefs));
}

void VLPrefsController::showMarkdownPrefs()
{
    showPrefsWithController(paneInSlot(m_markdownPrefs));
}

void VLPrefsController::showSoftwareUpdatePrefs()
{
    showPrefsWithController(paneInSlot(m_softwareUpdatePrefs, m_updater.data()));
}

void VLPrefsController::showAdvancedPrefs()
{
    showPrefsWithController(paneInSlot(m_advancedPrefs));
}

QSize VLPrefsController::contentSizeForPane(const VLPrefsViewController *pane) const
{
    // A toolbar of 700 by 60 and a pane of 500 by 400 give 700 by 460: the larger width, and the
    // heights added.
    const QSize toolbar = m_toolbarController->toolbar()->sizeHint();
    const QSize view = pane->sizeHint().expandedTo(pane->minimumSizeHint());
    return QSize(qMax(toolbar.width(), view.width()), toolbar.height() + view.height());
}

void VLPrefsController::showPrefsWithController(VLPrefsViewController *pane)
{
    if (!pane || (m_currentPane && m_currentPane->identifier() == pane->identifier())) {
        if (m_currentPane)
            m_toolbarController->setSelectedItemIdentifier(m_currentPane->identifier());
        return;
    }
    if (m_currentPane && !m_currentPane->endShowPrefs()) {
        // A click has already checked the new item in the exclusive group, so a refusal must check
        // the old one again.
        m_toolbarController->setSelectedItemIdentifier(m_currentPane->identifier());
        return;
    }
    // Must run before the new pane is shown: when going from A to B and back to A in mid-fade, the
    // first switch's end step hides A, which would otherwise happen after A was shown again.
    finishSwitch();

    VLPrefsViewController *previous = m_currentPane;
    m_currentPane = pane;
    const QSize contentSize = contentSizeForPane(pane);
    const QRect frame = windowFrameForContentSize(m_window->geometry(), contentSize);
    const int toolbarHeight = m_toolbarController->toolbar()->sizeHint().height();
    pane->setGeometry(0, 0, contentSize.width(), contentSize.height() - toolbarHeight);
    pane->show();

    if (previous) {
        auto *fadeOut = new QGraphicsOpacityEffect(previous);
        previous->setGraphicsEffect(fadeOut);
        auto *fadeIn = new QGraphicsOpacityEffect(pane);
        pane->setGraphicsEffect(fadeIn);
        auto *group = new QParallelAnimationGroup(this);
        const auto addAnimation = [group](QObject *target, const QByteArray &property, const QVariant &from,
                                          const QVariant &to) {
            auto *animation = new QPropertyAnimation(target, property, group);
            animation->setDuration(SwitchAnimationMilliseconds);
            animation->setStartValue(from);
            animation->setEndValue(to);
            group->addAnimation(animation);
        };
        addAnimation(fadeOut, "opacity", 1.0, 0.0);
        addAnimation(fadeIn, "opacity", 0.0, 1.0);
        addAnimation(m_window, "geometry", m_window->geometry(), frame);
        // The window takes each pane's size; the user does not resize it.
        m_window->setMinimumSize(0, 0);
        // The last pane's setFixedSize still pins both limits, which would clamp the animated
        // geometry.
        m_window->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        // The pointers are guarded, since a pane can be destroyed before the fade ends. Clearing
        // an effect deletes it, so the hidden pane is opaque when it is next shown.
        m_finishSwitch = [this, previous = QPointer<VLPrefsViewController>(previous), pane = QPointer(pane),
                          frame] {
            m_window->setGeometry(frame);
            m_window->setFixedSize(frame.size());
            if (previous) {
                previous->hide();
                previous->setGraphicsEffect(nullptr);
            }
            if (pane)
                pane->setGraphicsEffect(nullptr);
        };
        connect(group, &QAbstractAnimation::finished, this, &VLPrefsController::finishSwitch);
        m_animation = group;
        group->start(QAbstractAnimation::DeleteWhenStopped);
    } else {
        m_window->setGeometry(frame);
        m_window->setFixedSize(frame.size());
        m_window->update();
    }

    m_toolbarController->setSelectedItemIdentifier(pane->identifier());
    m_window->setWindowTitle(tr("Preferences — %1").arg(pane->prefsTitle()));
}

// Puts the end state of a switch still running in place at once.
void VLPrefsController::finishSwitch()
{
    if (m_animation) {
        QAbstractAnimation *animation = m_animation;
        m_animation = nullptr;
        // Disconnected first so that stopping cannot call this method again.
        animation->disconnect(this);
        animation->stop();
    }
    // Emptied before it is run, so the end step runs once per switch.
    if (const std::function<void()> finish = std::exchange(m_finishSwitch, {}))
        finish();
}
