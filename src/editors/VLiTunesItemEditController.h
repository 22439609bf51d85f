#pragma once

#include "VLItemEditViewController.h"

#include "controls/VLFileDropTextFieldDelegate.h"
#include "controls/VLTokenFieldDelegate.h"

#include <QPointer>

#include <optional>

class QAction;
class QLabel;
class QStackedWidget;
class QWidget;
class VLAutoCompleteField;
class VLFileDropTextField;
class VLHTMLTextView;
class VLItemObjectController;
class VLTextView;
class VLTokenField;
class VLUploadSettingsPanel;

// The item editor's podcast pane: episode type, title, author, duration, keywords, artwork address,
// subtitle, the explicit, block and closed-caption marks, and the text area that switches between the
// item's description and the episode summary, with the summary's counter. Made by the editor for feeds
// that use the podcast extension.
class VLiTunesItemEditController : public VLItemEditViewController,
                                   public VLFileDropTextFieldDelegate,
                                   public VLTokenFieldDelegate
{
    Q_OBJECT
    Q_PROPERTY(int selectedTextIndex READ selectedTextIndex WRITE setSelectedTextIndex)
    Q_PROPERTY(QWidget *textView READ textView)

public:
    // The user default that keeps the text shown: 0 the description, 1 the summary.
    static const QString SelectedTextViewKey;

    VLiTunesItemEditController(std::shared_ptr<VLFeedItem> item, VLItemEditController &itemEditController);
    ~VLiTunesItemEditController() override;

    // The text area below the rows, which takes the spare height.
    QWidget *textView() const { return m_textView; }
    VLTextView *summaryTextView() const { return m_summaryTextView; }
    VLTokenField *keywordsField() const { return m_keywordsField; }
    VLFileDropTextField *artworkField() const { return m_artworkField; }
    // The editor's description view, shown in the text area while the description is chosen.
    void adoptDescriptionView(VLHTMLTextView *descriptionView);

    int selectedTextIndex() const { return m_selectedTextIndex; }
    void setSelectedTextIndex(int index);
    // The counter under the summary; empty while the description shows.
    QString textStatus() const { return m_textStatus; }

    bool commitEditing() override;

    Q_INVOKABLE bool validateMenuItem(QAction *menuItem) const;
    bool validateAction(const QByteArray &action) const;

    // --- Completion.
    bool fieldShouldAutoComplete(VLAutoCompleteField *field) override;
    QStringList completionsForField(VLAutoCompleteField *field) override;
    QStringList tokenFieldCompletionsForSubstring(VLTokenField *tokenField, const QString &substring) override;
    std::optional<bool> fileDropFieldShouldAcceptFiles(VLFileDropTextField *field, const QStringList &paths) override;
    bool fileDropFieldDidAcceptFiles(VLFileDropTextField *field, const QStringList &paths) override;

public slots:
    // The fields show the item's values again (another pane changed them).
    void refresh() override;
    void insertTextFromDescription(QObject *sender = nullptr);
    void insertTextFromSummary(QObject *sender = nullptr);
    void insertFeedITunesImageURLIntoArtwork(QObject *sender = nullptr);
    void insertFeedImageURLIntoArtwork(QObject *sender = nullptr);
    void insertMediaThumbnailURLIntoArtwork(QObject *sender = nullptr);
    void uploadImageForArtwork(QObject *sender = nullptr);
    void editUploadSettingsForArtwork(QObject *sender = nullptr);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void makeRows();
    void makeTextArea();
    void updateStatus();
    void setImageURL(const QUrl &url);
    QUrl feedITunesImageURL() const;
    QUrl feedImageURL() const;
    QUrl mediaThumbnailURL() const;

    VLItemObjectController *m_attributesController = nullptr;
    QPointer<QWidget> m_textView;
    QStackedWidget *m_textBox = nullptr;
    QWidget *m_descriptionView = nullptr;
    QPointer<VLHTMLTextView> m_descriptionTextView;
    QPointer<QWidget> m_descriptionHome;
    VLTextView *m_summaryTextView = nullptr;
    QLabel *m_textLengthField = nullptr;
    VLTokenField *m_keywordsField = nullptr;
    VLFileDropTextField *m_artworkField = nullptr;
    QPointer<VLUploadSettingsPanel> m_uploadSettingsPanel;
    int m_selectedTextIndex = 0;
    QString m_textStatus;
    bool m_showingSummary = false;
    // Every keyword of the feed and its items, gathered on first use and dropped when the items change.
    std::optional<QStringList> m_keywords;
    QList<quint64> m_observers;
};
