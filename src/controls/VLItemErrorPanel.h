#pragma once

#include <QPointer>
#include <QWidget>

#include <memory>

class QPlainTextEdit;
class VLFeedItem;
class VLItemEditController;

// A panel listing every validation error of the item an editor edits, as plain text, depth first; it
// follows the editor's validations while it is open.
class VLItemErrorPanel : public QWidget
{
    Q_OBJECT

public:
    explicit VLItemErrorPanel(QWidget *parent = nullptr);

    void setEditController(VLItemEditController *editController);
    void showPanelForItem(const std::shared_ptr<VLFeedItem> &item);
    void closePanel();
    // The descriptions shown, one a line.
    QString errorsText() const;

private:
    void reloadErrors();

    QPointer<VLItemEditController> m_editController;
    std::shared_ptr<VLFeedItem> m_item;
    QPlainTextEdit *m_errorsView;
    QMetaObject::Connection m_validationConnection;
};
