#pragma once

#include "publishing/ui/VLActivityItemView.h"

class QLabel;
class VLJobProgressBar;

// What the weblog and sharing rows of the activity window share: a message line and an informative line
// over an indicator with a cancel control while the job runs, and after a failure the same two lines with
// controls to run the job again or to dismiss the row.
class VLJobActivityItemView : public VLActivityItemView
{
    Q_OBJECT

public:
    const QString &messageText() const { return m_messageText; }
    // Null while the line shows nothing.
    const QString &informativeText() const { return m_informativeText; }

    QWidget *progressView() const { return m_progressView; }
    QWidget *errorView() const { return m_error.view; }
    VLJobProgressBar *progressIndicator() const { return m_progressIndicator; }

signals:
    // The message line or the informative line changed.
    void textsDidChange();

public slots:
    virtual void cancelJob() = 0;
    // Takes the row away, then asks the job's manager to run it again; a new job gets a row of its own.
    void rerunJob();
    void cancelErrorJob();

protected:
    explicit VLJobActivityItemView(QWidget *parent = nullptr);

    void setMessageText(const QString &text);
    void setInformativeText(const QString &text);
    // Both texts of a failure, shown in the error view.
    void showError(const QString &message, const QString &description);
    virtual void rerunWithManager() = 0;

private:
    QString m_messageText;
    QString m_informativeText;
    QWidget *m_progressView;
    QLabel *m_progressMessageLabel;
    QLabel *m_progressInformativeLabel;
    VLJobProgressBar *m_progressIndicator;
    RowErrorView m_error;
};
