#pragma once

#include "VLConfigurableViewDataSource.h"
#include "VLExpandableViewDelegate.h"
#include "VLItemEditorMenuRules.h"
#include "controls/VLFileDropTextFieldDelegate.h"
#include "controls/VLTokenFieldDelegate.h"
#include "editing/ui/VLHTMLTextViewDelegate.h"
#include "feedxml/VLMediaFileSaveDelegate.h"
#include "feedxml/ui/VLMediaSavePanelDelegate.h"
#include "model/VLItemEditorRegistry.h"
#include "model/VLValidationErrors.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QVariantMap>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QMenu;
class QPushButton;
class QTimer;
class QWidget;
class VLItemPreviewController;
class VLItemToolbarController;
class VLToolbarItem;
class VLCategory;
class VLEditorDatePicker;
class VLExpandableView;
class VLFileUploadSettingsPanel;
class VLHTMLTextView;
class VLItemFieldCompletions;
class VLTokenField;
class VLUploadProgressPanel;
class VLConfigurableView;
class VLEditTemplateController;
struct VLNotification;
class VLItemObjectController;
class VLFeed;
class VLFeedItem;
class VLItemDraftPresenter;
class VLItemEditManager;
class VLItemEditWindow;
class VLItemErrorController;
class VLItemErrorPanel;
class VLMediaSaveProgressPanel;
class VLOperationQueue;
class VLUndoManager;
class VLItemEditViewController;

// Posted (sender: the editor) around a save; details: "item", the edited item being saved, and
// "originalItem", the item it replaces (QVariant of std::shared_ptr<VLFeedItem>).
inline const QString VLItemEditControllerWillSaveItemNotification =
    QStringLiteral("VLItemEditControllerWillSaveItemNotification");
inline const QString VLItemEditControllerDidSaveItemNotification =
    QStringLiteral("VLItemEditControllerDidSaveItemNotification");

// The editor of one feed item in a window of its own. It never edits the feed's item in place: it works on a
// copy (`item`) of an item or draft of the feed (`originalItem`) with an undo manager of its own, keeps the
// unsaved state as the item's draft file while the user works, notices when somebody else changes that
// file, and on save puts the copy back into the feed or keeps it as a draft.
//
// Made by VLItemEditManager; the window is made when first needed and the editor lives until it closes.
// Main thread only; draft files are written on a serial queue of the editor's own, from copies.
class VLItemEditController : public QObject,
                             public VLItemEditor,
                             public VLMediaFileSaveDelegate,
                             public VLMediaSavePanelDelegate,
                             public VLConfigurableViewDataSource,
                             public VLExpandableViewDelegate,
                             public VLFileDropTextFieldDelegate,
                             public VLTokenFieldDelegate,
                             public VLHTMLTextViewDelegate
{
    Q_OBJECT

public:
    enum Mode { EditMode = 0, PreviewMode = 1, TemplateMode = 2 };
    enum SaveResult { SaveFailed = 0, Saved = 1, SavingInBackground = 2 };
    // The user setting that keeps new editor windows from being offset from open ones of their feed.
    static const QString SuppressWindowCascadeKey;
    // The user setting that makes Save ask whether a new item or a draft goes into the feed.
    static const QString AskWhenSavingKey;
    // The help page of the "has errors" question.
    static const QString ValidationHelpAnchor;

    // Chooses the item to work on (the feed's draft of the item, an old autosave file imported as a draft,
    // or the item) and prepares it; the window is not made yet.
    explicit VLItemEditController(const std::shared_ptr<VLFeedItem> &item, VLItemEditManager *itemManager);
    ~VLItemEditController() override;

    VLItemEditManager *itemManager() const { return m_itemManager; }

    // --- The window.
    QWidget *window();
    bool isWindowLoaded() const;
    // "ItemEditWindow <feed identifier>": one remembered frame for all editors of a feed.
    QString frameAutosaveName() const { return m_frameAutosaveName; }
    void showWindow();
    // The window's close button: the close questions run and the window may stay.
    void closeWindow();
    // Closes the window at once, without questions.
    void closeWithoutSave();
    int selectedView() const { return m_selectedView; }
    void setSelectedView(int mode) { m_selectedView = mode; }

    // --- The rows of Edit mode, made with the window.
    VLConfigurableView *configurableView() const { return m_configurableView; }
    // The rows take their new heights (a pane's section changed its content).
    void reloadConfigurableView();
    // The fields show the edited item's values again (a pane changed them).
    void refreshFields();
    // The candidate rows in order, each of which the item template can switch on.
    QStringList itemIdentifiers() const { return m_itemIdentifiers; }
    QWidget *itemViewForIdentifier(const QString &identifier) const { return m_itemViews.value(identifier); }
    // The description area below the rows.
    VLHTMLTextView *descriptionView() const { return m_descriptionView; }
    QStringList configurableViewVisibleViewIdentifiers(VLConfigurableView *configurableView) override;
    QWidget *configurableViewViewForIdentifier(VLConfigurableView *configurableView, const QString &identifier) override;
    // Puts the description view's text into the edited item.
    bool commitDescriptionTextToItem();

    // --- The edited copy.
    const std::shared_ptr<VLFeedItem> &item() const { return m_item; }
    const std::shared_ptr<VLFeedItem> &originalItem() const { return m_originalItem; }
    std::shared_ptr<VLFeed> feed() const;
    // A new copy of the item becomes the edited item, the item itself the original; the change count stays.
    void setItem(const std::shared_ptr<VLFeedItem> &item) override;
    // Only replaces the item that a later save replaces: the edits stay.
    void setOriginalItem(const std::shared_ptr<VLFeedItem> &item) override;

    // --- Undo and change count.
    VLUndoManager *undoManager() const { return m_undoManager.get(); }
    qint64 changeCount() const { return m_changeCount; }
    // Above 0 also makes the editor's content a draft.
    void setChangeCount(qint64 changeCount);
    bool itemEdited() const override { return m_changeCount > 0; }
    bool saveAsDraft() const { return m_saveAsDraft; }
    void setSaveAsDraft(bool saveAsDraft) { m_saveAsDraft = saveAsDraft; }
    bool isOpenedFromDraft() const { return m_openedFromDraft; }
    void setOpenedFromDraft(bool openedFromDraft) { m_openedFromDraft = openedFromDraft; }
    bool autoUpdatePubDate() const { return m_autoUpdatePubDate; }
    // Undoable ("Auto Update Date"); switching it off on an item without a date dates it now.
    void setAutoUpdatePubDate(bool autoUpdatePubDate);

    // --- Commit steps of the window's fields and the enclosure pane, run in order by commitEditing in Edit
    // mode, then the extension panes in pane order; a step or pane answers false to refuse (it shows why
    // itself), and the rest do not run.
    void addCommitStep(std::function<bool()> step) { m_commitSteps.push_back(std::move(step)); }
    bool commitEditing();

    // --- Template mode.
    // The content of Template mode, made on first use with this editor as its delegate and its window as
    // the window of its alerts.
    VLEditTemplateController *editTemplateController();
    // The rows are rebuilt at the next switch into Edit mode.
    bool needsReload() const { return m_needsReload; }
    void setNeedsReload(bool needsReload) { m_needsReload = needsReload; }
    // "Insert Default Values": the defaults of the feed's template reach the fields of the edited item that
    // hold no value of their own; the enclosure takes the feed's kind. Run when Template mode commits.
    void updateTemplate();

    // --- Drafts.
    // Queues a write of a copy of the item to its draft file (nothing while the window is hidden).
    void autosaveEditedItem();
    // Writes the draft file now; false when it could not be written.
    bool saveEditedData();
    // commitEditing, then saveEditedData.
    bool commitAndAutosave();
    // Writes the draft half a second after the first keystroke since the last write.
    void startAutosaveTimer();
    void cancelAutosaveTimer();
    bool isAutosaveTimerActive() const;
    // Queued and running draft writes.
    int pendingDraftWriteCount() const;
    // Waits until the queued draft writes have run; for the ends of a save and a close, and for tests.
    void waitForDraftWrites();
    // The draft file was changed by somebody else: takes it in, or asks when there are unsaved edits.
    void checkWhetherToRestoreFromDraftFile();
    void restoreFromDraftFile();

    // --- Unique ID.
    void generateGUID();
    bool isGUIDEditable() const { return m_guidEditable; }
    void toggleGUIDEditable();

    // --- Validation and saving.
    // The transient errors are those the user is not expected to fix while typing.
    bool validateItemForSave(bool forSave, bool includeTransientErrors);
    // The Save command.
    void saveDocument();
    // Saves with the current saveAsDraft.
    SaveResult saveItem();
    // The last step of a save, run with undo registration off: the enclosure pane writes the tags of the
    // enclosure's media file. It answers Saved when nothing is left to write, SavingInBackground when it
    // started a background save with this editor as delegate (the save then ends through the delegate
    // calls), and SaveFailed when it could not (having said why). Without one there is nothing to write.
    void setMediaFileSaveStep(std::function<SaveResult()> step) { m_mediaFileSaveStep = std::move(step); }
    // A close waits for the end of a background media save.
    bool willCloseAfterMediaFileSave() const { return m_willCloseAfterMediaFileSave; }
    // The sheet shown on the window while a media file saves in the background; none before the first.
    VLMediaSaveProgressPanel *mediaSaveProgressPanel() const;
    // Puts the copy back into the feed (or keeps it as the draft) and writes the feed file.
    bool updateItemAfterSave();
    // The Revert command.
    void revertDocumentToSaved();
    // Opens the error list of the edited item.
    void showErrors();
    VLItemErrorPanel *errorPanel() const;
    // Binds the warning buttons of the item's own fields to the edited item's errors, refreshed after
    // every validation.
    VLItemErrorController *itemErrorController() const { return m_itemErrorController; }

    // --- The keyboard focus and the text editing state around a save.
    void saveEditingState();
    void restoreEditingState();

    // --- The background media save.
    void mediaFileWillStartSave(VLMediaFile &mediaFile) override;
    void mediaFileDidUpdateProgress(VLMediaFile &mediaFile, double progress) override;
    void mediaFileDidEncounterError(VLMediaFile &mediaFile, const VLError &error) override;
    void mediaFileDidCancelSave(VLMediaFile &mediaFile) override;
    void mediaFileDidFinishSave(VLMediaFile &mediaFile) override;
    void mediaSavePanelCancelButtonWasClicked(VLMediaSaveProgressPanel &panel) override;

    // --- Modes: Edit (the rows), Preview and Template. A switch commits first and is refused with it.
    VLItemToolbarController *toolbarController() const { return m_toolbarController; }
    // Made on the first switch into Preview mode.
    VLItemPreviewController *previewController() const { return m_previewController.get(); }
    // The window's geometry when Template mode was entered, and right after it had grown for the mode.
    QRect editViewWindowFrame() const { return m_editViewWindowFrame; }
    QRect templateViewWindowFrame() const { return m_templateViewWindowFrame; }
    // The size of the mode's content view, without the menu bar and the toolbar around it.
    QSize windowContentSize() const;
    // A horizontal swipe of the given delta.
    void swipeWithEvent(double horizontalDelta);
    // Light colours for the content with VLEditorAlwaysUseLightColors, else the application's.
    void updateEditorAppearance();
    static const QString AlwaysUseLightColorsKey;

    // --- Menus and toolbar validation.
    // The commands the window's menu bar holds, validated each time their menu opens.
    QList<QMenu *> editorMenus() const { return m_editorMenus; }
    bool postingToWeblog() const;
    bool postingToWordPress() const;
    // Adds or removes the read-more break of the Insert Tag pop-up, as the feed's weblog needs it.
    void insertHTMLMenuNeedsUpdate();
    Q_INVOKABLE bool validateToolbarItem(VLToolbarItem *item) const;
    Q_INVOKABLE bool canSaveAsDraft() const;
    Q_INVOKABLE bool canEditTemplate() const;
    Q_INVOKABLE bool canInsertImage() const;
    Q_INVOKABLE bool canInsertLink() const;
    Q_INVOKABLE bool canUploadAndInsertFile() const;
    // The pane of an extension; null while the feed does not use it or no such pane is built.
    QObject *pane(VLItemEditorMenuRules::Pane pane) const { return m_panes.value(int(pane)); }
    // The extension panes made so far, in pane order (the enclosure pane is none of them).
    QList<VLItemEditViewController *> itemPanes() const;
    // The editor owns the pane.
    void setPane(VLItemEditorMenuRules::Pane pane, QObject *paneController);

public slots:
    void showEditView(QObject *sender = nullptr);
    void showPreview(QObject *sender = nullptr);
    void showTemplate(QObject *sender = nullptr);
    // The mode of the sender's selected segment (a VLInfoSegmentedControl): 2 Template, 1 Preview, 0 Edit.
    void changeEditMode(QObject *sender);

    // Handed on to the pane, which gets nothing when it is not there.
    void editEnclosureUploadSettings(QObject *sender = nullptr);
    void removeEnclosureUpload(QObject *sender = nullptr);
    void uploadEnclosureFile(QObject *sender = nullptr);
    void fetchEnclosureAttributesFromWeb(QObject *sender = nullptr);
    void fetchEnclosureAttributesFromFile(QObject *sender = nullptr);
    void generateDSASignatureForFile(QObject *sender = nullptr);
    void generateDSASignatureForEnclosureUpload(QObject *sender = nullptr);
    void chooseReleaseNotesFileToUpload(QObject *sender = nullptr);
    void insertFeedITunesImageURLIntoArtwork(QObject *sender = nullptr);
    void insertFeedImageURLIntoArtwork(QObject *sender = nullptr);
    void insertMediaThumbnailURLIntoArtwork(QObject *sender = nullptr);
    void uploadImageForArtwork(QObject *sender = nullptr);
    void editUploadSettingsForArtwork(QObject *sender = nullptr);
    void insertItemITunesImageIntoThumbnail(QObject *sender = nullptr);
    void insertFeedITunesImageIntoThumbnail(QObject *sender = nullptr);
    void insertFeedImageIntoThumbnail(QObject *sender = nullptr);
    void chooseThumbnailImageFile(QObject *sender = nullptr);
    void editThumbnailUploadSettings(QObject *sender = nullptr);
    // From the Text Format menu: the sender's data is the format's tag.
    void chooseTextFormat(QObject *sender);

public:
    // --- The description's text format (0 HTML, 1 Text, 2 Markdown; menu and pop-up tags 6100 to 6102).
    static const QString AskBeforeConvertingToMarkdownKey;
    enum { HTMLFormatTag = 6100, TextFormatTag = 6101, MarkdownFormatTag = 6102 };
    QComboBox *formatPopUp() const { return m_formatPopUp; }
    // The format chosen by tag; Markdown may ask first. Another tag, or the current format, does nothing.
    void chooseTextFormat(int tag);
    // Converts the description view's text and makes the format the item's, as one undo step that restores
    // the exact text and format it replaced.
    void updateDescriptionTextFromFormat(quint64 fromFormat, quint64 toFormat);
    // Shows the item's description in its effective format.
    void updateDescriptionText();
    void updateFormatPopUp();
    // The feed's format changed from the old effective one; an item following the feed converts.
    void feedEditorTextFormatDidChange(quint64 oldFormat);

    // --- Categories.
    QPushButton *categoriesPopup() const { return m_categoriesPopup; }
    VLTokenField *categoriesField() const { return m_categoriesField; }
    void rebuildCategoriesPopup();
    // Takes the category off the item when it is checked in the menu, puts it on otherwise.
    void setCategory(const std::shared_ptr<VLCategory> &category, bool checked);
    void setNoCategory();
    void showItemCategories();
    QStringList tokenFieldCompletionsForSubstring(VLTokenField *tokenField, const QString &substring) override;
    QString tokenFieldDisplayStringForRepresentedObject(VLTokenField *tokenField, const QVariant &object) override;
    QVariant tokenFieldRepresentedObjectForEditingString(VLTokenField *tokenField, const QString &text) override;
    QVariantList tokenFieldShouldAddObjects(VLTokenField *tokenField, const QVariantList &objects, int index) override;

    // --- Completion of the fields, and drops on the enclosure's address field.
    static const QString AutoCompleteFieldsKey;
    bool fieldShouldAutoComplete(VLAutoCompleteField *field) override;
    QStringList completionsForField(VLAutoCompleteField *field) override;
    QStringList possibleValuesForFieldWithKey(const QString &key);
    std::optional<bool> fileDropFieldShouldAcceptFiles(VLFileDropTextField *field, const QStringList &paths) override;
    bool fileDropFieldDidAcceptFiles(VLFileDropTextField *field, const QStringList &paths) override;

    // --- Placeholders, the publication date and the collapsible sections.
    QString linkPlaceholderString() const;
    QString guidPlaceholderString() const;
    void updatePlaceholders();
    VLEditorDatePicker *pubDatePicker() const { return m_pubDatePicker; }
    QCheckBox *dateAutoCheckbox() const { return m_dateAutoCheckbox; }
    void updatePubDatePickers();
    void currentLocaleDidChange();
    std::optional<bool> expandableViewIsDetailVisible(VLExpandableView *expandableView) override;
    void expandableViewDidExpand(VLExpandableView *expandableView) override;
    void expandableViewDidCollapse(VLExpandableView *expandableView) override;
    void updateExpandableViewErrorButtons();
    void showSourceError();

    // --- The description view's delegate: spelling, tag selection, Shift-Tab, drops and uploads.
    bool textViewShouldCheckSpellingAt(VLHTMLTextView *textView, qsizetype position) override;
    bool textViewShouldPerformDragOperation(VLHTMLTextView *textView, const QMimeData *data) override;
    std::optional<bool> textViewPerformDragOperation(VLHTMLTextView *textView, const QMimeData *data) override;
    void textViewDidChooseFileToUpload(VLHTMLTextView *textView, const QString &path) override;
    // Selects the tag or element whose "<" was double-clicked; false leaves the selection as it is.
    bool selectElementAtDoubleClick(VLHTMLTextView *textView, qsizetype position);
    // Uploads the file after the upload settings sheet and links it into the text at the selection.
    void uploadDescriptionFile(const QString &path, VLHTMLTextView *textView);
    // The insertion after the upload progress sheet ended; only code 1 inserts.
    void descriptionFileUploadPanelDidEnd(int returnCode, VLHTMLTextView *textView);
    // The upload sheets; none before the first upload.
    VLFileUploadSettingsPanel *uploadSettingsPanel() const;
    VLUploadProgressPanel *uploadProgressPanel() const;

signals:
    void changeCountChanged(qint64 changeCount);
    void guidEditableChanged(bool editable);
    // The item was validated; its errors dictionary is current and error displays refresh from it.
    void validationDidFinish();

private:
    friend class VLItemEditWindow;

    // The window's close logic: answers whether the window may close now.
    bool windowShouldClose();
    void windowWillClose();
    void answerCloseQuestion(int button, bool keepAsDraft);
    void closeAfterQuestions();
    void postDidCancelClose();
    void closeMediaSaveSheet();
    // A close that waited for the background media save closes the window, or is abandoned when the item
    // was not saved.
    void endCloseAfterMediaFileSave(bool saved);

    // The window's toolbar, menus, panes and observers, made before the rows so that these fit the window.
    void loadWindowChrome();
    void switchToMode(int mode);
    void installContentView(QWidget *view);
    void enterEditMode();
    void enterPreviewMode();
    void enterTemplateMode();
    void showSelectedModeInToolbar();
    // Resizes the window to the content size, its top edge where it is, kept on the screen.
    void resizeKeepingTopEdge(const QSize &contentSize);
    // The least content size; the largest becomes unbounded when asked.
    void setWindowContentSizeLimits(const QSize &minimum, bool unboundedMaximum);
    void makeEditorMenus();
    void validateMenu(QMenu *menu);
    void forwardToPane(const QByteArray &action, QObject *sender);
    // Makes the panes of the extensions the feed uses that the editor lacks; the WordPress pane only when asked.
    void makePanesForFeed(bool includingWordPress = true);
    // Adds the pane's rows the editor does not have yet, after its own.
    void mergePaneRows(QObject *paneController);
    // The podcast pane's text view (its "textView" property) takes the room below the rows while the feed uses
    // the podcast extension; otherwise the description does.
    void updateStretchyView();
    void observeWindowNotifications();
    void categoryWasRemoved(const void *category);
    void categoryNameDidChange(const void *category);
    void feedWeblogDidChange();

    // Makes the rows of Edit mode, the description area and the fields' bindings in the new window.
    void loadEditLayout();
    void makeItemRows();

    void startObservingTemplates();
    bool commitTemplateMode();
    // A template changed elsewhere (another editor's Template mode, the preferences) or went away.
    void itemTemplateDidChange(const VLNotification &notification);
    void itemTemplateDeleted(const VLNotification &notification);
    // The edited item's enclosure as an appcast enclosure when the feed uses the appcast extension, else as
    // a plain one; not undoable.
    void replaceEnclosureForFeedExtensions();

    void setUndoManager(std::unique_ptr<VLUndoManager> undoManager);
    void undoManagerDidChange(int countDelta);
    void scheduleValidationAndAutosave();
    // Forgets the undo steps of the edited item and everything it owns.
    void forgetItemUndo();
    void chooseAutomaticPubDate();

    void startPresentingDraft();
    void stopPresentingDraft();
    void cancelDraftWrites();
    void reportDraftWrite(bool written, const QString &errorText);

    void saveAfterChecks();
    bool emptyFieldsAllowSave();
    void askWhetherToSaveWithErrors(const std::function<void()> &saveDraft,
                                    const std::function<void()> &notSaved);
    void removeDraftOfOriginal();
    // The feed forgets its draft of the item (by GUID) and the draft file goes, also when the feed has not
    // taken the file in yet.
    static void removeItemDraft(VLFeed &feed, const std::shared_ptr<VLFeedItem> &item,
                                VLItemDraftPresenter *presenter);

    VLItemEditManager *m_itemManager;
    std::shared_ptr<VLFeedItem> m_item;
    std::shared_ptr<VLFeedItem> m_originalItem;
    std::unique_ptr<VLUndoManager> m_undoManager;
    QList<quint64> m_undoObservers;
    QList<quint64> m_observers;
    qint64 m_changeCount = 0;
    bool m_saveAsDraft = false;
    bool m_openedFromDraft = false;
    bool m_autoUpdatePubDate = false;
    bool m_guidEditable = false;
    bool m_validationScheduled = false;
    bool m_restoreQuestionShown = false;
    bool m_closeQuestionShown = false;
    bool m_draftFailureReported = false;
    int m_selectedView = EditMode;
    QString m_frameAutosaveName;
    std::vector<std::function<bool()>> m_commitSteps;
    std::function<SaveResult()> m_mediaFileSaveStep;
    bool m_willCloseAfterMediaFileSave = false;
    // The media file saving in the background, which the sheet's Cancel stops.
    std::weak_ptr<VLMediaFile> m_savingMediaFile;
    std::unique_ptr<VLMediaSaveProgressPanel> m_mediaSaveProgressPanel;

    QPointer<VLItemEditWindow> m_window;
    QPointer<VLItemErrorPanel> m_errorPanel;
    VLItemErrorController *m_itemErrorController = nullptr;
    QTimer *m_autosaveTimer;
    std::unique_ptr<VLOperationQueue> m_autosaveQueue;
    // Raised by every cancellation; a queued write that sees another value than at queueing skips.
    std::shared_ptr<std::atomic<quint64>> m_autosaveGeneration;
    std::shared_ptr<VLItemDraftPresenter> m_draftPresenter;

    VLConfigurableView *m_configurableView = nullptr;
    QPointer<QWidget> m_descriptionArea;
    VLHTMLTextView *m_descriptionView = nullptr;
    VLItemObjectController *m_itemObjectController = nullptr;
    QHash<QString, QWidget *> m_itemViews;
    QStringList m_itemIdentifiers;
    QList<quint64> m_fieldRefreshObservers;

    VLEditTemplateController *m_editTemplateController = nullptr;
    bool m_needsReload = false;
    QList<quint64> m_templateObservers;
    VLItemToolbarController *m_toolbarController = nullptr;
    std::unique_ptr<VLItemPreviewController> m_previewController;
    QRect m_editViewWindowFrame;
    QRect m_templateViewWindowFrame;
    QList<QMenu *> m_editorMenus;
    QHash<int, QPointer<QObject>> m_panes;
    QList<quint64> m_windowObservers;
    // The fields' parts of the window (made with the rows).
    void makeFieldControls();
    QWidget *makeCategoriesControl();
    QWidget *makePubDateControl();
    void updateCategoriesField();
    void commitCategoriesField();
    void observeFieldNotifications();
    void watchDescriptionView();
    bool descriptionViewEvent(QEvent *event);
    void textDidChange();
    void updateExpandableViewErrorButton(VLExpandableView *section, const QStringList &errorKeys);
    void storeExpandedState(const VLExpandableView &expandableView, bool expanded);
    void askToConvertToMarkdown(const QString &message, const std::function<void(bool convert)> &answered);
    void setDescriptionViewText(const QString &text);

    QComboBox *m_formatPopUp = nullptr;
    QPushButton *m_categoriesPopup = nullptr;
    VLTokenField *m_categoriesField = nullptr;
    VLEditorDatePicker *m_pubDatePicker = nullptr;
    QCheckBox *m_dateAutoCheckbox = nullptr;
    VLExpandableView *m_sourceExpandableView = nullptr;
    QPointer<VLAutoCompleteField> m_linkField;
    QPointer<VLAutoCompleteField> m_guidField;
    std::unique_ptr<VLItemFieldCompletions> m_fieldCompletions;
    QList<quint64> m_fieldObservers;
    bool m_forwardingDoubleClick = false;
    bool m_settingDescriptionText = false;
    // Made on the first upload, on the window, and kept with it.
    QPointer<VLFileUploadSettingsPanel> m_uploadSettingsPanel;
    QPointer<VLUploadProgressPanel> m_uploadProgressPanel;

    QPointer<QWidget> m_responderBeforeSave;
    QVariantMap m_editingAttributes;
};
