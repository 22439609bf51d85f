#pragma once

#include "platform/VLError.h"

#include <QObject>
#include <QPointer>
#include <QProgressDialog>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

class QWidget;

// The sheet that turns a folder the user gave as an enclosure (an application) into a zip archive: it
// asks where to write the archive ("<name>_<version>.zip" for an application, "<name>.zip" otherwise),
// asks before replacing a file, and writes the archive in the background under a status line with a
// busy indicator and Cancel. The folder's symbolic links are kept as links. An archive being replaced
// stays until the new one is complete. Main thread; one archive at a time.
class VLCompressEnclosurePanel : public QObject
{
    Q_OBJECT

public:
    // 1 when the archive was written; 0 after a cancel or a failure (said why). Not called when the user
    // cancels the choice of where to save.
    using CompletionHandler = std::function<void(int returnCode)>;

    explicit VLCompressEnclosurePanel(QObject *parent = nullptr);
    ~VLCompressEnclosurePanel() override;

    void showSheetToCompressApplicationAtPath(const QString &path, QWidget *window, CompletionHandler handler);
    // The folder compressed last, and the archive written.
    QString originalPath() const { return m_originalPath; }
    QString zipFilename() const { return m_zipFilename; }
    // The sheet's status line.
    QString statusMessage() const { return m_statusMessage; }
    // The sheet while an archive is written; none otherwise.
    QProgressDialog *window() const { return m_progress; }
    bool isRunning() const { return m_running; }
    // The archive is being written; after a cancel the writing stops soon after the sheet ended.
    bool isWriting() const { return m_writing; }

public slots:
    // The sheet's Cancel button: the writing stops and the sheet ends with 0.
    void cancel();

private:
    void beginSheet(const QString &zipPath);
    void startWriting();
    void writingDidEnd(bool written, const VLError &error);
    void finish(int returnCode);

    QPointer<QWidget> m_parentWindow;
    QPointer<QProgressDialog> m_progress;
    CompletionHandler m_handler;
    QString m_originalPath;
    QString m_zipFilename;
    QString m_statusMessage;
    std::shared_ptr<std::atomic<bool>> m_cancelled;
    bool m_running = false;
    bool m_writing = false;
};
