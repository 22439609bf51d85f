/*
 * Connects the stylesheets table to its model and carries out adding, removing and committing. The
 * constructor hands a new model to the base class and reads it back from the table; after that,
 * row numbers are turned into stylesheet objects through that model. Removal works on those
 * objects, and errors are looked up by them.
 */
#include "VLStylesheetsArrayController.h"

#include "VLStylesheetTableModel.h"

#include "controls/VLChoiceCell.h"
#include "controls/VLTableView.h"
#include "model/VLFeed.h"
#include "model/VLXMLStylesheet.h"

VLStylesheetsArrayController::VLStylesheetsArrayController(const std::shared_ptr<VLFeed> &feed,
                                                           VLTableView *stylesheetsTable, QObject *parent)
    : VLChannelListArrayController(feed, stylesheetsTable, new VLStylesheetTableModel(feed),
                                   VLStylesheetTableModel::columnForKey(QStringLiteral("URL")),
                                   VLStylesheetTableModel::columnForKey(QStringLiteral("Error")), parent),
      m_model(static_cast<VLStylesheetTableModel *>(stylesheetsTable->model()))
{
    // The model was made without a parent in the initializer list; from here on this controller
    // owns it. The cast there relies on the base class having put this very model, not a proxy, on
    // the table.
    m_model->setParent(this);
    stylesheetsTable->setItemDelegateForColumn(VLStylesheetTableModel::columnForKey(QStringLiteral("type")),
                                               new VLChoiceCell(VLStylesheetTableModel::typeTitles(), this));
    stylesheetsTable->setItemDelegateForColumn(VLStylesheetTableModel::columnForKey(QStringLiteral("media")),
                                               new VLChoiceCell(VLXMLStylesheet::mediaNames(), this));
}

std::shared_ptr<VLXMLStylesheet> VLStylesheetsArrayController::selectedObject() const
{
    return m_model->stylesheetAtRow(selectedRow());
}

void VLStylesheetsArrayController::add()
{
    // The feed names the step "Add Stylesheet".
    didAddRow(m_model->addStylesheet());
}

void VLStylesheetsArrayController::remove()
{
    // Rows are resolved to stylesheets before anything goes, because a removal shifts the rows
    // below it: with rows 0 and 1 selected, removing row 0 turns the old row 1 into row 0.
    QList<std::shared_ptr<VLXMLStylesheet>> selected;
    for (const int row : selectedRows())
        selected.append(m_model->stylesheetAtRow(row));
    for (const std::shared_ptr<VLXMLStylesheet> &stylesheet : std::as_const(selected))
        m_model->removeStylesheet(stylesheet);
}

bool VLStylesheetsArrayController::commitEditing()
{
    // The open cell is committed first, so that a URL just typed counts when isEmpty decides about
    // removal.
    table()->commitEditingCell();
    if (const std::shared_ptr<VLXMLStylesheet> stylesheet = selectedObject();
        stylesheet && stylesheet->isEmpty())
        m_model->removeStylesheet(stylesheet);
    return true;
}

VLValidationErrors VLStylesheetsArrayController::errorsForRow(int row) const
{
    const std::shared_ptr<VLXMLStylesheet> stylesheet = m_model->stylesheetAtRow(row);
    if (!stylesheet)
        return {};
    // The feed's validation passes over a stylesheet without URL; the table marks it all the same, as it
    // would be written with an empty address.
    if (stylesheet->isEmpty()) {
        VLValidationErrors errors;
        if (!table() || !table()->isEditingIndex(m_model->index(row, editedColumn())))
            stylesheet->isValid(&errors);
        return errors;
    }
    using namespace VLValidation;
    // The inner call narrows the feed's errors to the stylesheets, the outer one to this
    // stylesheet's identifier.
    return errorsForKey(errorsForKey(feed()->channelErrors(), QStringLiteral("stylesheets")),
                        stylesheet->identifier());
}
