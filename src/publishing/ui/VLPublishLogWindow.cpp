/*
 * Shows the text of a log controller and lets the user empty or save it. The window takes the
 * existing text once, when built, and after that changes its view only through an observer that
 * receives new text. Clear and Save act on the controller and leave the view alone. The controller
 * is held by reference and used again in the destructor, so it must outlive the window.
 */
#include "VLPublishLogWindow.h"

#include "platform/VLAlert.h"
#include "platform/VLError.h"
#include "platform/VLLog.h"
#include "publishing/VLPublishLogController.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextCursor>
#include <QVBoxLayout>

namespace {

constexpr int ButtonBarHeight = 32;

QUrl runSavePanel(QWidget *parent, const QString &proposedName, const QStringList &extensions)
{
    QStringList filters;
    for (const QString &extension : extensions)
        filters << QStringLiteral("*.%1").arg(extension);
    QFileDialog panel(parent);
    panel.setAcceptMode(QFileDialog::AcceptSave);
    panel.setWindowModality(Qt::WindowModal);
    // The extensions txt and log give the filter Text (*.txt *.log).
    panel.setNameFilter(VLPublishLogWindow::tr("Text (%1)").arg(filters.join(QLatin1Char(' '))));
    // Without a default suffix the proposed name would be saved without any of the allowed extensions.
    panel.setDefaultSuffix(extensions.value(0));
    panel.selectFile(proposedName);
    // An empty URL stands for a cancelled panel and for an empty selection alike, and
    // saveDocumentAs stops on it.
    if (panel.exec() != QDialog::Accepted || panel.selectedUrls().isEmpty())
        return {};
    return panel.selectedUrls().constFirst();
}

} // namespace

VLPublishLogWindow::VLPublishLogWindow(VLPublishLogController &log, QWidget *parent)
    : QWidget(parent, Qt::Window), m_log(log), m_chooseSaveLocation(runSavePanel),
      m_logTextView(new QPlainTextEdit(this)), m_clearButton(new QPushButton(tr("Clear"), this)),
      m_saveButton(new QPushButton(tr("Save As…"), this))
{
    setWindowTitle(tr("Publish Log"));

    // The font is the view's, set once: an append then lays out only the new text.
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSize(10);
    m_logTextView->setFont(font);
    m_logTextView->setReadOnly(true);
    m_logTextView->setPlainText(m_log.text());

    auto *buttonBar = new QHBoxLayout;
    buttonBar->addWidget(m_clearButton);
    buttonBar->addStretch();
    buttonBar->addWidget(m_saveButton);
    auto *buttonBarWidget = new QWidget(this);
    buttonBarWidget->setLayout(buttonBar);
    buttonBarWidget->setFixedHeight(ButtonBarHeight);
    buttonBar->setContentsMargins(8, 0, 8, 0);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_logTextView);
    layout->addWidget(buttonBarWidget);

    connect(m_clearButton, &QPushButton::clicked, this, &VLPublishLogWindow::clearLog);
    connect(m_saveButton, &QPushButton::clicked, this, &VLPublishLogWindow::saveDocumentAs);
    // Registered after the present text is loaded, so the view begins with that text and then
    // receives additions. The destructor needs the token to remove the observer, whose lambda
    // would otherwise call into a destroyed window.
    m_observerToken = m_log.addObserver([this](const QString &appended) { appendToView(appended); });
}

VLPublishLogWindow::~VLPublishLogWindow()
{
    m_log.removeObserver(m_observerToken);
}

void VLPublishLogWindow::setSaveLocationChooser(SaveLocationChooser chooser)
{
    // The chooser must hold a callable: saveDocumentAs calls it without a test, and an empty
    // std::function throws.
    m_chooseSaveLocation = std::move(chooser);
}

void VLPublishLogWindow::clearLog()
{
    m_log.clear();
}

void VLPublishLogWindow::saveDocumentAs()
{
    const QUrl url =
        m_chooseSaveLocation(this, tr("Velmor Publish Log"), {QStringLiteral("txt"), QStringLiteral("log")});
    if (url.isEmpty())
        return;
    VLError error;
    if (m_log.writePublishLogToURL(url, &error))
        return;
    const QString description = error.localizedDescription();
    const VLAlert alert{tr("An error occurred when attempting to save the feed to %1")
                            .arg(QFileInfo(url.toLocalFile()).fileName()),
                        description.isEmpty() ? tr("An unknown error occurred.") : description,
                        {tr("OK")}};
    alert.runModal();
    VLLog::log("Error saving file %@: %@", url, error);
}

void VLPublishLogWindow::appendToView(const QString &appended)
{
    // An empty string is taken as the sign that the log was cleared, so the view is emptied and
    // nothing is inserted.
    if (appended.isEmpty()) {
        m_logTextView->clear();
        return;
    }
    // A separate cursor keeps the insertion from replacing the user's selection. insertText adds
    // no line break of its own, unlike appendPlainText.
    QTextCursor end(m_logTextView->document());
    end.movePosition(QTextCursor::End);
    end.insertText(appended);
    QScrollBar *scrollBar = m_logTextView->verticalScrollBar();
    // The maximum is read after the insertion, since new lines raise it.
    scrollBar->setValue(scrollBar->maximum());
}
