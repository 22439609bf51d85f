#pragma once

#include "platform/VLError.h"

#include <QList>
#include <QWidget>

class QVBoxLayout;
class VLErrorTableView;

// A window listing validation errors, one row each. It is hidden, or shown with at least one error: a list
// that becomes empty hides it. Subclasses say where the errors come from.
class VLErrorPanel : public QWidget
{
    Q_OBJECT

public:
    explicit VLErrorPanel(QWidget *parent = nullptr);

    VLErrorTableView *errorsTable() const { return m_errorsTable; }
    const QList<VLError> &errors() const;
    // Replaces the rows; an empty list hides the window.
    void setErrors(const QList<VLError> &errors);
    // Reads the errors again.
    virtual void refreshErrors() = 0;
    void closePanel();

protected:
    // Refreshes the list, then brings the window to the front, active, when it lists anything.
    void showPanel();
    QVBoxLayout *panelLayout() const { return m_layout; }

private:
    QVBoxLayout *m_layout;
    VLErrorTableView *m_errorsTable;
};
