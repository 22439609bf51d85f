#pragma once

#include <QTableView>

// The program's table: the Delete and Backspace keys ask whoever shows the table to delete the selected
// rows (tableViewDeleteSelection), so every list deletes the same way.
class VLTableView : public QTableView
{
    Q_OBJECT

public:
    explicit VLTableView(QWidget *parent = nullptr);

signals:
    // Delete or Backspace was pressed while rows were selected.
    void tableViewDeleteSelection(VLTableView *tableView);

protected:
    void keyPressEvent(QKeyEvent *event) override;
};
