#pragma once

#include <QStringList>
#include <QUrl>
#include <QWidget>

#include <functional>

class QPlainTextEdit;
class QPushButton;
class VLPublishLogController;

// The window of the publish log: the text read-only in a fixed-pitch font, kept scrolled to its end, with
// buttons to empty the log and to save it as a text file. Closing it only hides it; the log lives on in
// the controller.
class VLPublishLogWindow : public QWidget
{
    Q_OBJECT

public:
    // Asks where to save: the parent to be modal on, the proposed file name and the extensions allowed.
    // Answers the chosen file, or an empty URL when the user cancelled.
    using SaveLocationChooser =
        std::function<QUrl(QWidget *parent, const QString &proposedName, const QStringList &extensions)>;

    explicit VLPublishLogWindow(VLPublishLogController &log, QWidget *parent = nullptr);
    ~VLPublishLogWindow() override;

    // Replaces the save panel, for callers that must not show one.
    void setSaveLocationChooser(SaveLocationChooser chooser);

    QPlainTextEdit *logTextView() const { return m_logTextView; }
    QPushButton *clearButton() const { return m_clearButton; }
    QPushButton *saveButton() const { return m_saveButton; }

public slots:
    void clearLog();
    // Saves through the chooser; a failure is shown in an alert and written to the application log.
    void saveDocumentAs();

private:
    void appendToView(const QString &appended);

    VLPublishLogController &m_log;
    int m_observerToken;
    SaveLocationChooser m_chooseSaveLocation;
    QPlainTextEdit *m_logTextView;
    QPushButton *m_clearButton;
    QPushButton *m_saveButton;
};
