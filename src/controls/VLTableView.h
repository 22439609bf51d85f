#pragma once

#include <QTableView>

// The program's table: the Delete and Backspace keys ask whoever shows the table to delete the selected
// rows (tableViewDeleteSelection), so every list deletes the same way; Space is handed to whoever shows
// the table (tableViewSpaceKeyPressed) when somebody listens for it.
class VLTableView : public QTableView
{
    Q_OBJECT

public:
    explicit VLTableView(QWidget *parent = nullptr);

signals:
    // Delete or Backspace was pressed while rows were selected.
    void tableViewDeleteSelection(VLTableView *tableView);
    // Space was pressed; the current row is the one it concerns.
    void tableViewSpaceKeyPressed(VLTableView *tableView, bool shiftKeyDown);

protected:
    void keyPressEvent(QKeyEvent *event) override;
};
