#pragma once

#include <QDialog>
#include <QStringList>

class QComboBox;
class QListWidget;
class QListWidgetItem;
class VLToolbar;

// Arranges a toolbar: which of its allowed items it shows, in which order, with spaces between them, and
// whether it shows icons, labels or both. Nothing changes until the dialog is accepted.
class VLToolbarCustomizeDialog : public QDialog
{
    Q_OBJECT

public:
    VLToolbarCustomizeDialog(VLToolbar *toolbar, QWidget *parent = nullptr);

    // The arrangement as the dialog shows it now.
    QStringList itemIdentifiers() const;
    void setItemIdentifiers(const QStringList &itemIdentifiers);

    void accept() override;

private:
    QString paletteLabel(const QString &itemIdentifier) const;
    QListWidgetItem *makeListItem(const QString &itemIdentifier) const;
    void refillAvailableList();
    void addSelected();
    void removeSelected();
    void moveSelected(int offset);

    VLToolbar *m_toolbar;
    QListWidget *m_availableList;
    QListWidget *m_toolbarList;
    QComboBox *m_displayModeBox;
};
