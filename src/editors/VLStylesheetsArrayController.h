#pragma once

#include "VLChannelListArrayController.h"

class VLStylesheetTableModel;
class VLXMLStylesheet;

// The stylesheets table of a feed's Standard pane: the URL edited in place, the type and media chosen from
// pop-ups, and an "Error" column whose cell marks a stylesheet with validation errors and explains the
// first one when clicked. A stylesheet added and left without a URL goes again when editing is committed.
class VLStylesheetsArrayController : public VLChannelListArrayController
{
    Q_OBJECT

public:
    VLStylesheetsArrayController(const std::shared_ptr<VLFeed> &feed, VLTableView *stylesheetsTable,
                                 QObject *parent = nullptr);

    VLStylesheetTableModel *stylesheetsModel() const { return m_model; }
    std::shared_ptr<VLXMLStylesheet> selectedObject() const;

    void add();
    void remove() override;
    // Takes the pending edit; a selected stylesheet without URL goes.
    bool commitEditing();

    // A stylesheet without URL is marked too, but not while its URL is being typed.
    VLValidationErrors errorsForRow(int row) const override;

private:
    VLStylesheetTableModel *m_model;
};
