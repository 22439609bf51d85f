#pragma once

#include "VLInsertionSheet.h"
#include "editing/VLHTMLImageFields.h"

class QCheckBox;
class VLImageDimensionsFetch;
class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

// The Insert Image sheet: address, alternative text, title, size (kept in proportion on request) and the
// style parts the sheet offers, with the ten most recent images. Upload ends it with UploadReturnCode so
// that the view asks for an image file instead.
class VLHTMLImagePanel : public VLInsertionSheet
{
    Q_OBJECT

public:
    explicit VLHTMLImagePanel(QWidget *parent = nullptr);

    // Resets the fields, reads the selected text and opens the sheet on the parent's window.
    void showSheetOnWindow(QWidget *parent, const QString &text, std::function<void(int)> completionHandler);

    const VLHTMLImageFields &fields() const { return m_fields; }
    VLHTMLTag imageTag() const { return m_fields.imageTag(); }
    // The nine border styles: display name and CSS keyword.
    static const QList<std::pair<QString, QString>> &borderStyles();

    QLineEdit *urlField() const { return m_urlField; }
    QLineEdit *altField() const { return m_altField; }
    QLineEdit *titleField() const { return m_titleField; }
    QSpinBox *widthField() const { return m_widthField; }
    QSpinBox *heightField() const { return m_heightField; }
    QCheckBox *constrainProportionsBox() const { return m_constrainBox; }
    QPushButton *uploadButton() const { return m_uploadButton; }
    // Ten items: none, then the "align" keywords in the order of VLHTMLImageAlignmentTransformer.
    QComboBox *alignPopup() const { return m_alignPopup; }

    QPushButton *fetchButton() const { return m_fetchButton; }
    bool fetchInProgress() const;
    // Starts reading the image's size from its address, or cancels the running download.
    void fetchImageInfo();

    void insert() override;
    void reject() override;
    void useRecentItem(const QVariantMap &item) override;

protected:
    virtual void parseText(const QString &text) { m_fields.parseText(text); }
    void showFields();
    void commitEditing();
    void cancelFetch();
    void fetchDidEnd();

    VLHTMLImageFields m_fields;

private:
    QLineEdit *m_urlField = nullptr;
    QLineEdit *m_altField = nullptr;
    QLineEdit *m_titleField = nullptr;
    QSpinBox *m_widthField = nullptr;
    QSpinBox *m_heightField = nullptr;
    QCheckBox *m_constrainBox = nullptr;
    QSpinBox *m_borderField = nullptr;
    QComboBox *m_borderStylePopup = nullptr;
    QLineEdit *m_borderColorField = nullptr;
    QLineEdit *m_floatField = nullptr;
    QSpinBox *m_marginField = nullptr;
    QSpinBox *m_paddingField = nullptr;
    QComboBox *m_alignPopup = nullptr;
    QPushButton *m_uploadButton = nullptr;
    QPushButton *m_fetchButton = nullptr;
    VLImageDimensionsFetch *m_fetch = nullptr;
};
