#pragma once

#include "VLInsertionSheet.h"
#include "editing/VLHTMLLinkFields.h"

class QCheckBox;
class QLineEdit;

// The Insert Link sheet: link text, address and optional title, target (with a box that opens the link in
// a new window) and rel, with the ten most recent links. Made once by the description view and reused.
class VLHTMLLinkPanel : public VLInsertionSheet
{
    Q_OBJECT

public:
    explicit VLHTMLLinkPanel(QWidget *parent = nullptr);

    // Resets the fields, reads the selected text (or, with none, a web address on the clipboard) and opens
    // the sheet on the parent's window. The handler gets 1 after Insert and 0 after Cancel.
    void showSheetOnWindow(QWidget *parent, const QString &text, std::function<void(int)> completionHandler);

    const VLHTMLLinkFields &fields() const { return m_fields; }
    VLHTMLTag linkTag() const { return m_fields.linkTag(); }
    bool showOpenLinkInNewWindow() const { return m_showOpenLinkInNewWindow; }
    // Target "_blank", or none; the choice is remembered.
    void setOpenLinkInNewWindow(bool openInNewWindow);

    QLineEdit *textField() const { return m_textField; }
    QLineEdit *urlField() const { return m_urlField; }
    QLineEdit *titleField() const { return m_titleField; }
    QLineEdit *targetField() const { return m_targetField; }
    QLineEdit *relField() const { return m_relField; }
    QCheckBox *openInNewWindowBox() const { return m_openInNewWindowBox; }

    void insert() override;
    void useRecentItem(const QVariantMap &item) override;

protected:
    virtual void parseText(const QString &text) { m_fields.parseText(text); }
    void setShowOpenLinkInNewWindow(bool show);
    // Copies the fields into the controls and back.
    void showFields();
    void commitEditing();

    VLHTMLLinkFields m_fields;

private:
    void takeLinkFromClipboard();

    bool m_showOpenLinkInNewWindow = true;
    QLineEdit *m_textField = nullptr;
    QLineEdit *m_urlField = nullptr;
    QLineEdit *m_titleField = nullptr;
    QLineEdit *m_targetField = nullptr;
    QLineEdit *m_relField = nullptr;
    QCheckBox *m_openInNewWindowBox = nullptr;
};
