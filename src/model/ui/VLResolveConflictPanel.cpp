/*
 * Asks which versions of a conflicted file to keep, either in a blocking dialog or as a sheet on a
 * window. Both ways of showing set the parent, modality and handler first, then build a new
 * VLConflictResolution and fill the table from it. Ticks go straight into that resolution, which
 * also decides whether Keep is enabled. Keep, Cancel and Escape all finish in endWithResult(),
 * which closes the dialog and then calls the handler, if there is one.
 */
#include "VLResolveConflictPanel.h"

#include "model/VLLibraryManager.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// The table's columns from left to right. The last entry is the column count the table is made
// with, so new columns go before it.
enum ConflictPanelColumn { KeepColumn, IconColumn, NameColumn, DateColumn, ConflictPanelColumnCount };

// A QPointer turns null by itself when the panel is deleted along with its parent window, which is
// how sharedPanel() knows to make another.
QPointer<VLResolveConflictPanel> &sharedConflictPanel()
{
    static QPointer<VLResolveConflictPanel> panel;
    return panel;
}

} // namespace

VLResolveConflictPanel &VLResolveConflictPanel::sharedPanel()
{
    QPointer<VLResolveConflictPanel> &panel = sharedConflictPanel();
    if (!panel)
        panel = new VLResolveConflictPanel;
    return *panel;
}

VLResolveConflictPanel::VLResolveConflictPanel()
{
    setWindowTitle(tr("Resolve Conflicts"));
    auto *layout = new QVBoxLayout(this);
    auto *message = new QLabel(
        tr("This file was changed on more than one computer. Choose the versions to keep; the others are "
           "deleted. Kept copies are moved to the \"Resolved Conflicts\" folder."),
        this);
    message->setWordWrap(true);
    layout->addWidget(message);

    m_conflictsTable = new QTableWidget(0, ConflictPanelColumnCount, this);
    m_conflictsTable->setSelectionMode(QAbstractItemView::NoSelection);
    m_conflictsTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_conflictsTable->setFocusPolicy(Qt::NoFocus);
    m_conflictsTable->horizontalHeader()->hide();
    m_conflictsTable->verticalHeader()->hide();
    m_conflictsTable->setShowGrid(false);
    m_conflictsTable->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_conflictsTable->horizontalHeader()->setSectionResizeMode(NameColumn, QHeaderView::Stretch);
    layout->addWidget(m_conflictsTable);

    auto *buttons = new QDialogButtonBox(this);
    m_keepButton = buttons->addButton(tr("Keep"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &VLResolveConflictPanel::keepAndContinue);
    connect(buttons, &QDialogButtonBox::rejected, this, &VLResolveConflictPanel::cancel);
    layout->addWidget(buttons);
    resize(560, 280);
}

// Returns a reference, so the empty URL used before the first showing has to be static. The
// resolution outlives the dialog's end, so the last file's URL remains available until the next
// showing.
const QUrl &VLResolveConflictPanel::originalURL() const
{
    static const QUrl none;
    return m_resolution ? m_resolution->originalURL() : none;
}

int VLResolveConflictPanel::showConflictPanelForURL(const QUrl &url)
{
    m_parentWindow = nullptr;
    // A blocking run answers through exec(), so no handler may be left for endWithResult() to
    // call.
    m_completionHandler = nullptr;
    // The flag must be passed along, since setParent() without flags clears the window type. The
    // call also hides the panel, and a modality change takes effect only on a hidden window.
    setParent(nullptr, Qt::Dialog);
    setWindowModality(Qt::ApplicationModal);
    showVersionsOfURL(url);
    return exec();
}

void VLResolveConflictPanel::showConflictSheetOnWindow(QWidget *window, const QUrl &url,
                                                       std::function<void(int)> completionHandler)
{
    m_parentWindow = window;
    m_completionHandler = std::move(completionHandler);
    setParent(window, Qt::Dialog);
    setWindowModality(Qt::WindowModal);
    showVersionsOfURL(url);
    // Returns at once; the answer arrives later through the handler.
    open();
}

void VLResolveConflictPanel::showVersionsOfURL(const QUrl &url)
{
    // Replaced before the table is filled, because the rows and the Keep button both read the
    // resolution. Choices from an earlier showing go with the old object.
    m_resolution = std::make_unique<VLConflictResolution>(url, VLLibraryManager::sharedManager().resolvedConflictsPath());
    fillConflictsTable();
    updateKeepButton();
}

void VLResolveConflictPanel::fillConflictsTable()
{
    m_conflictsTable->clearContents();
    const QList<VLFileVersion> &versions = m_resolution->versions();
    m_conflictsTable->setRowCount(int(versions.size()));
    const QIcon icon = QFileIconProvider().icon(QFileInfo(m_resolution->originalURL().toLocalFile()));
    const QLocale locale;
    for (int row = 0; row < versions.size(); ++row) {
        const VLFileVersion &version = versions.at(row);
        auto *keep = new QCheckBox(m_conflictsTable);
        // The captured row doubles as the index into versions(), so the table has to stay
        // unsorted, with one row per version in list order.
        connect(keep, &QCheckBox::toggled, this, [this, row](bool checked) {
            m_resolution->setKept(row, checked);
            updateKeepButton();
        });
        m_conflictsTable->setCellWidget(row, KeepColumn, keep);
        m_conflictsTable->setItem(row, IconColumn, new QTableWidgetItem(icon, QString()));
        const QString name = QFileInfo(version.url.toLocalFile()).fileName();
        const QString label = version.isCurrent ? tr("Current version") : version.label;
        // File name and label share one cell on two lines.
        m_conflictsTable->setItem(row, NameColumn, new QTableWidgetItem(name + u'\n' + label));
        m_conflictsTable->setItem(
            row, DateColumn,
            new QTableWidgetItem(locale.toString(version.modificationDate.toLocalTime(), QLocale::ShortFormat)));
    }
    // Comes after all cells are set, so that the rows grow to fit the two-line names.
    m_conflictsTable->resizeRowsToContents();
}

void VLResolveConflictPanel::updateKeepButton()
{
    m_keepButton->setEnabled(m_resolution && m_resolution->isKeepEnabled());
}

void VLResolveConflictPanel::keepAndContinue()
{
    // Tested again because this method is public and can be called without the button, whose
    // disabled state guards only clicks.
    if (!m_resolution || !m_resolution->isKeepEnabled())
        return;
    // The resolution does its work before the dialog closes, as the argument is evaluated first.
    endWithResult(m_resolution->keepAndContinue());
}

void VLResolveConflictPanel::cancel()
{
    endWithResult(m_resolution ? m_resolution->cancel() : VLConflictResolution::Cancelled);
}

void VLResolveConflictPanel::endWithResult(int result)
{
    // Taken before the dialog ends, so that a handler that shows the panel again gets its own turn.
    std::function<void(int)> handler = std::move(m_completionHandler);
    // A moved-from std::function has no specified content, so it is emptied explicitly; this keeps
    // the handler from running twice.
    m_completionHandler = nullptr;
    m_parentWindow = nullptr;
    // done() does not pass through reject(), so cancel() is not entered again.
    done(result);
    if (handler)
        handler(result);
}
