/*
 * Runs the Insert Image sheet around one value, m_fields, which the controls show and edit.
 * showFields copies m_fields into the controls and commitEditing copies the controls back, so code
 * that changes m_fields while the sheet is open commits first and shows afterwards. Opening resets
 * the fields, parses the selected text and fills the recent menu before the sheet appears. The
 * sheet ends through insert, the Upload button or reject, and each of these first cancels a size
 * download that may still be running.
 */
#include "VLHTMLImagePanel.h"

#include "editing/VLImageDimensionsFetch.h"
#include "platform/VLAlert.h"
#include "platform/VLColorExtensions.h"
#include "platform/VLUserDefaults.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

namespace {

// Read in the constructor and written when the box toggles, so the choice outlives the panel.
const QString ConstrainProportionsKey = QStringLiteral("VLHTMLImagePanelConstrainProportions");

// QSpinBox clamps to the range: setting 120000 shows 99999, and commitEditing reads back 99999.
// The field has no parent until the form layout it is added to takes it over.
QSpinBox *makePixelField()
{
    auto *field = new QSpinBox;
    field->setRange(0, 99999);
    field->setSuffix(QStringLiteral(" px"));
    return field;
}

QString recentImageTitle(const QVariantMap &item)
{
    // path() leaves out the query and fileName() takes what follows the last slash, so an address
    // ending in /pics/cat.png?w=200 is listed as cat.png. An address that ends in a slash gives an
    // empty title.
    return QFileInfo(QUrl(item.value(QStringLiteral("srcString")).toString()).path()).fileName();
}

QString recentImageToolTip(const QVariantMap &item)
{
    return item.value(QStringLiteral("srcString")).toString();
}

} // namespace

const QList<std::pair<QString, QString>> &VLHTMLImagePanel::borderStyles()
{
    // Built on the first call, so the display names stay in the language loaded at that moment.
    // The keyword beside each name is what m_fields stores.
    static const QList<std::pair<QString, QString>> styles = {
        {tr("Dashed"), QStringLiteral("dashed")}, {tr("Dotted"), QStringLiteral("dotted")},
        {tr("Double"), QStringLiteral("double")}, {tr("Groove"), QStringLiteral("groove")},
        {tr("Hidden"), QStringLiteral("hidden")}, {tr("Inset"), QStringLiteral("inset")},
        {tr("Outset"), QStringLiteral("outset")}, {tr("Ridge"), QStringLiteral("ridge")},
        {tr("Solid"), QStringLiteral("solid")}};
    return styles;
}

VLHTMLImagePanel::VLHTMLImagePanel(QWidget *parent)
    : VLInsertionSheet(QStringLiteral("InsertHTMLImagePanel"), QStringLiteral("VLHTMLImagePanelExpanded"),
                       QStringLiteral("VLHTMLImagePanelRecentItems"), parent)
{
    setWindowTitle(tr("Insert Image"));
    m_fields.constrainProportions = VLUserDefaults::standardUserDefaults().boolForKey(ConstrainProportionsKey);

    m_urlField = new QLineEdit;
    m_altField = new QLineEdit;
    m_titleField = new QLineEdit;
    m_widthField = makePixelField();
    m_heightField = makePixelField();
    m_constrainBox = new QCheckBox(tr("Constrain proportions"));
    auto *mainFields = new QWidget;
    auto *mainLayout = new QFormLayout(mainFields);
    mainLayout->setContentsMargins(0, 0, 0, 0);
    mainLayout->addRow(tr("Image URL:"), m_urlField);
    mainLayout->addRow(tr("Alt text:"), m_altField);
    mainLayout->addRow(tr("Title:"), m_titleField);
    mainLayout->addRow(tr("Width:"), m_widthField);
    mainLayout->addRow(tr("Height:"), m_heightField);
    mainLayout->addRow(QString(), m_constrainBox);

    m_borderField = makePixelField();
    m_borderStylePopup = new QComboBox;
    // The blank entry at index 0 stands for no listed style and shifts the list by one: "solid" is
    // at 8 in borderStyles() and at 9 here.
    m_borderStylePopup->addItem(QString());
    for (const auto &[name, value] : borderStyles())
        m_borderStylePopup->addItem(name, value);
    m_borderColorField = new QLineEdit;
    m_borderColorField->setPlaceholderText(QStringLiteral("#000000"));
    m_floatField = new QLineEdit;
    m_marginField = makePixelField();
    m_paddingField = makePixelField();
    m_alignPopup = new QComboBox;
    // showFields and commitEditing exchange only the index with m_fields, so moving an entry would
    // change what a choice means.
    m_alignPopup->addItems({tr("None"), tr("Top"), tr("Middle"), tr("Bottom"), tr("Left"), tr("Right"),
                            tr("Text Top"), tr("Absolute Middle"), tr("Baseline"), tr("Absolute Bottom")});
    auto *moreOptions = new QWidget;
    auto *moreLayout = new QFormLayout(moreOptions);
    moreLayout->setContentsMargins(0, 0, 0, 0);
    moreLayout->addRow(tr("Border:"), m_borderField);
    moreLayout->addRow(tr("Border style:"), m_borderStylePopup);
    moreLayout->addRow(tr("Border color:"), m_borderColorField);
    moreLayout->addRow(tr("Float:"), m_floatField);
    moreLayout->addRow(tr("Margin:"), m_marginField);
    moreLayout->addRow(tr("Padding:"), m_paddingField);
    moreLayout->addRow(tr("Align:"), m_alignPopup);

    // The other dimension follows a size the user types while proportions are kept.
    connect(m_widthField, &QSpinBox::valueChanged, this, [this](int width) {
        m_fields.setWidth(width);
        // Without the blocker the new height would run its own handler, which calculates the width
        // again and could change the number the user is still typing.
        const QSignalBlocker blocker(m_heightField);
        m_heightField->setValue(m_fields.height);
    });
    connect(m_heightField, &QSpinBox::valueChanged, this, [this](int height) {
        m_fields.setHeight(height);
        const QSignalBlocker blocker(m_widthField);
        m_widthField->setValue(m_fields.width);
    });
    // toggled also fires when showFields changes the box, in which case the handler stores the
    // value m_fields already holds.
    connect(m_constrainBox, &QCheckBox::toggled, this, [this](bool constrain) {
        m_fields.constrainProportions = constrain;
        VLUserDefaults::standardUserDefaults().setObject(constrain, ConstrainProportionsKey);
    });
    // A typed address fills an empty alternative text from its file name.
    connect(m_urlField, &QLineEdit::editingFinished, this, [this] {
        // The typed text has to be in m_fields before setSrc runs, because m_fields.alt is written
        // back to the field afterwards. Without this copy an older value would replace what the
        // user typed.
        m_fields.alt = m_altField->text();
        m_fields.setSrc(typedURL(m_urlField->text()));
        m_altField->setText(m_fields.alt);
    });

    m_fetch = new VLImageDimensionsFetch(this);
    m_fetchButton = new QPushButton;
    connect(m_fetchButton, &QPushButton::clicked, this, &VLHTMLImagePanel::fetchImageInfo);
    mainLayout->addRow(QString(), m_fetchButton);
    // Gives the new button its idle label, so it has to follow the creation of the button.
    fetchDidEnd();

    m_uploadButton = new QPushButton(tr("Upload…"));
    connect(m_uploadButton, &QPushButton::clicked, this, [this] {
        // Stops the download before the sheet ends, so that its result does not fill fields or
        // raise an alert afterwards. The typed values are not committed on this way out.
        cancelFetch();
        done(UploadReturnCode);
    });
    setUpLayout(mainFields, moreOptions, {m_uploadButton});
}

void VLHTMLImagePanel::showSheetOnWindow(QWidget *parent, const QString &text,
                                         std::function<void(int)> completionHandler)
{
    // The panel can be opened repeatedly, so values left from the last time are cleared before the
    // selected text is parsed.
    m_fields.reset();
    parseText(text);
    rebuildRecentMenu(recentImageTitle, recentImageToolTip);
    showFields();
    beginSheet(parent, std::move(completionHandler));
    m_urlField->setFocus();
}

void VLHTMLImagePanel::showFields()
{
    // Both sizes are already settled in m_fields. For 640 by 480, an unblocked setValue(640) would
    // run the width handler, which could replace m_fields.height before the height field reads it.
    const QSignalBlocker widthBlocker(m_widthField);
    const QSignalBlocker heightBlocker(m_heightField);
    m_urlField->setText(m_fields.src.toString());
    m_altField->setText(m_fields.alt);
    m_titleField->setText(m_fields.title);
    m_widthField->setValue(m_fields.width);
    m_heightField->setValue(m_fields.height);
    m_constrainBox->setChecked(m_fields.constrainProportions);
    m_borderField->setValue(m_fields.border);
    const int styleIndex = m_borderStylePopup->findData(m_fields.borderStyle);
    // findData returns -1 for a style the pop-up does not list, and max turns that into the blank
    // entry at 0. m_fields keeps the unlisted style.
    m_borderStylePopup->setCurrentIndex(std::max(styleIndex, 0));
    m_borderColorField->setText(m_fields.borderColor.isValid() ? VLColorExtensions::hexString(m_fields.borderColor)
                                                                : QString());
    m_floatField->setText(m_fields.floatStyle);
    m_marginField->setValue(m_fields.margin);
    m_paddingField->setValue(m_fields.padding);
    m_alignPopup->setCurrentIndex(m_fields.alignmentIndex());
}

// Takes the controls over as they stand, without checking them; insert does the checking through
// insertionProblem.
void VLHTMLImagePanel::commitEditing()
{
    m_fields.src = typedURL(m_urlField->text());
    m_fields.alt = m_altField->text();
    m_fields.title = m_titleField->text();
    // Assigned directly rather than through setWidth and setHeight, so neither number is
    // calculated anew from the other.
    m_fields.width = m_widthField->value();
    m_fields.height = m_heightField->value();
    m_fields.border = m_borderField->value();
    // A style the pop-up does not list (read from the selection) stays as it was.
    if (m_borderStylePopup->currentIndex() > 0 || m_borderStylePopup->findData(m_fields.borderStyle) >= 0)
        m_fields.borderStyle = m_borderStylePopup->currentData().toString();
    // Text that cannot be read as a colour becomes an invalid QColor, which showFields displays as
    // an empty field.
    m_fields.borderColor = VLHTMLImageFields::borderColorFromHexString(m_borderColorField->text()).value_or(QColor());
    m_fields.floatStyle = m_floatField->text().trimmed();
    m_fields.margin = m_marginField->value();
    m_fields.padding = m_paddingField->value();
    m_fields.setAlignmentIndex(m_alignPopup->currentIndex());
}

bool VLHTMLImagePanel::fetchInProgress() const
{
    return m_fetch->isRunning();
}

// One button both starts and cancels: a click during a download only cancels it. The result
// arrives later in the callback, while the sheet stays usable.
void VLHTMLImagePanel::fetchImageInfo()
{
    if (m_fetch->isRunning()) {
        cancelFetch();
        return;
    }
    commitEditing();
    if (m_fields.src.isEmpty()) {
        VLAlert{tr("No image URL entered!"), tr("Enter a valid image URL and try again."), {tr("OK")}}.runModal();
        return;
    }
    m_fetch->start(m_fields.src, [this](const VLImageDimensionsFetch::Result &result) {
        // Runs for every outcome, including a cancelled download, so the button returns to its
        // idle label before an alert appears.
        fetchDidEnd();
        if (result.cancelled)
            return;
        if (!result.error.isNull()) {
            VLAlert{tr("Cannot fetch attributes for the image."), result.error.localizedDescription(), {tr("OK")}}
                .runModal();
        } else if (!result.pixelSize.isValid()) {
            VLAlert{tr("Invalid Image"),
                    tr("The data at that URL is not valid image data. Correct the URL and try again."),
                    {tr("OK")}}
                .runModal();
        } else {
            // The size as the image has it, not through the proportions.
            commitEditing();
            // The commit just before this keeps what the user typed during the download, since
            // showFields rewrites all the controls from m_fields.
            m_fields.width = result.pixelSize.width();
            m_fields.height = result.pixelSize.height();
            showFields();
        }
    });
    m_fetchButton->setText(tr("Cancel Fetch Dimensions From Web"));
}

// Callers do not ask first whether a download is running, so this has to work when there is none.
void VLHTMLImagePanel::cancelFetch()
{
    m_fetch->cancel();
    fetchDidEnd();
}

void VLHTMLImagePanel::fetchDidEnd()
{
    m_fetchButton->setText(tr("Fetch Dimensions From Web"));
}

void VLHTMLImagePanel::reject()
{
    cancelFetch();
    VLInsertionSheet::reject();
}

// When the fields have a problem the sheet stays open with the typed values, and nothing is
// recorded as recent. Only values that pass the check reach the recent items and end the sheet.
void VLHTMLImagePanel::insert()
{
    cancelFetch();
    commitEditing();
    if (const auto problem = m_fields.insertionProblem()) {
        VLAlert{problem->first, problem->second, {tr("OK")}}.runModal();
        return;
    }
    recordRecentItem(m_fields.recentItem());
    done(InsertReturnCode);
}

// Committing first keeps the typed values in those fields that the recent item does not replace.
void VLHTMLImagePanel::useRecentItem(const QVariantMap &item)
{
    commitEditing();
    m_fields.useRecentItem(item);
    showFields();
}
