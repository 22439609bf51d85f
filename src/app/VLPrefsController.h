#pragma once

// currentPane() converts the pane's pointer, which needs the whole class.
#include "VLPrefsViewController.h"

#include <QAbstractAnimation>
#include <QObject>
#include <QPointer>
#include <QRect>

#include <functional>

class VLAdvancedPrefsController;
class VLEditorPrefsController;
class VLFontsPrefsController;
class VLGeneralPrefsController;
class VLItemTemplatePrefsController;
class VLMarkdownPrefsController;
class VLPodcastPrefsController;
class VLPrefsToolbarController;
class VLPrefsWindow;
class VLPreviewPrefsController;
class VLPublishPrefsController;
class VLSWUpdatePrefsController;
class VLSoftwareUpdater;

// The preferences window and its ten panes, each made when first shown and kept. Switching panes asks the
// pane shown whether it may be left, then fits the window to the new pane, keeping its top-left corner, and
// cross-fades the two. Main thread.
class VLPrefsController : public QObject
{
    Q_OBJECT

public:
    static constexpr int SwitchAnimationMilliseconds = 250;

    explicit VLPrefsController(VLSoftwareUpdater *updater, QObject *parent = nullptr);
    ~VLPrefsController() override;

    VLPrefsWindow *window() const { return m_window; }
    VLPrefsToolbarController *toolbarController() const { return m_toolbarController; }
    // The pane shown; none before the first show.
    VLPrefsViewController *currentPane() const { return m_currentPane; }
    bool isAnimating() const { return m_animation != nullptr; }

    // The first time with the General pane, centred; afterwards with the pane last shown.
    void showPrefsWindow();
    // Whether the window may close: the pane shown agrees.
    bool windowShouldClose();

    // The window frame for content of the size, the top-left corner where it is.
    static QRect windowFrameForContentSize(const QRect &frame, const QSize &contentSize);

public slots:
    void showGeneralPrefs();
    void showEditorPrefs();
    void showFontsPrefs();
    void showPreviewPrefs();
    void showPodcastPrefs();
    void showItemTemplatePrefs();
    void showPublishPrefs();
    void showMarkdownPrefs();
    void showSoftwareUpdatePrefs();
    void showAdvancedPrefs();

public:
    // Switches to the pane: nothing for the pane shown, and nothing, its item selected again, when the pane
    // shown may not be left.
    void showPrefsWithController(VLPrefsViewController *pane);

private:
    template <typename Pane, typename... Arguments>
    Pane *paneInSlot(QPointer<Pane> &slot, Arguments... arguments);
    QSize contentSizeForPane(const VLPrefsViewController *pane) const;
    void finishSwitch();

    VLPrefsWindow *m_window;
    VLPrefsToolbarController *m_toolbarController;
    QWidget *m_contentView;
    QPointer<VLSoftwareUpdater> m_updater;
    QPointer<VLPrefsViewController> m_currentPane;
    QPointer<QAbstractAnimation> m_animation;
    std::function<void()> m_finishSwitch;

    QPointer<VLGeneralPrefsController> m_generalPrefs;
    QPointer<VLEditorPrefsController> m_editorPrefs;
    QPointer<VLFontsPrefsController> m_fontsPrefs;
    QPointer<VLPreviewPrefsController> m_previewPrefs;
    QPointer<VLItemTemplatePrefsController> m_itemTemplatePrefs;
    QPointer<VLPublishPrefsController> m_publishPrefs;
    QPointer<VLPodcastPrefsController> m_podcastPrefs;
    QPointer<VLMarkdownPrefsController> m_markdownPrefs;
    QPointer<VLAdvancedPrefsController> m_advancedPrefs;
    QPointer<VLSWUpdatePrefsController> m_softwareUpdatePrefs;
};
