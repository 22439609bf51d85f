/*
 * Shows the error descriptions of one item as lines of read-only text. Showing the panel and each
 * finished validation of the edit controller both lead to reloadErrors, which picks the item,
 * walks its nested errors and replaces the whole text. The controller is held by a guarded
 * pointer, so once it is destroyed the panel falls back on the item it last held.
 */
#include "VLItemErrorPanel.h"

#include "editors/VLItemEditController.h"
#include "model/VLFeedItem.h"
#include "model/VLValidationErrors.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace {

void appendErrorDescriptions(const VLValidationErrors &errors, QStringList &lines)
{
    for (auto entry = errors.cbegin(); entry != errors.cend(); ++entry) {
        // The type comparison keeps out values that could merely be converted to an error.
        // Everything else is read as a nested map; a value that is no map gives an empty one,
        // which ends the recursion.
        if (entry.value().canConvert<VLError>() && entry.value().metaType() == QMetaType::fromType<VLError>())
            lines.append(entry.value().value<VLError>().localizedDescription());
        else
            appendErrorDescriptions(entry.value().toMap(), lines);
    }
}

} // namespace

VLItemErrorPanel::VLItemErrorPanel(QWidget *parent) : QWidget(parent, Qt::Tool), m_errorsView(new QPlainTextEdit(this))
{
    setWindowTitle(tr("Item Errors"));
    m_errorsView->setReadOnly(true);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_errorsView);
    resize(420, 240);
}

void VLItemErrorPanel::setEditController(VLItemEditController *editController)
{
    // Without this the former controller's validations would go on reloading the panel. On the
    // first call the connection is empty and nothing happens.
    disconnect(m_validationConnection);
    m_editController = editController;
    if (editController)
        m_validationConnection = connect(editController, &VLItemEditController::validationDidFinish, this,
                                         [this] { reloadErrors(); });
}

void VLItemErrorPanel::showPanelForItem(const std::shared_ptr<VLFeedItem> &item)
{
    // While there is an edit controller, reloadErrors replaces this with the controller's item, so
    // the argument matters only without one.
    m_item = item;
    reloadErrors();
    show();
    raise();
}

void VLItemErrorPanel::closePanel()
{
    close();
    m_item.reset();
}

QString VLItemErrorPanel::errorsText() const
{
    return m_errorsView->toPlainText();
}

void VLItemErrorPanel::reloadErrors()
{
    // The editor makes a new copy after a save or a revert: the panel follows the item it edits now.
    if (m_editController)
        m_item = m_editController->item();
    QStringList lines;
    // With no item the list stays empty and the text is cleared.
    if (m_item)
        appendErrorDescriptions(m_item->errors(), lines);
    m_errorsView->setPlainText(lines.join(u'\n'));
}
