/*
 * Builds a pane's form from the dictionaries and fields its subclass names, and keeps form and
 * template in step. Showing a template fills the controls; an edit copies the affected dictionary,
 * changes one key, writes the dictionary back and reports to the object controller, whose
 * callbacks reach the pane's delegate. A flag held while the form is filled keeps those
 * programmatic changes from being taken for edits.
 */
#include "VLTemplateViewController.h"

#include "VLTemplateObjectController.h"
#include "VLTemplateViewControllerDelegate.h"
#include "controls/VLTemplateImage.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QUrl>
#include <QVBoxLayout>
#include <QWidget>

namespace {

// Joins dictionary and key, so the same key in two dictionaries gives two names. The name is both
// the control's object name and its key in the field hashes.
QString fieldName(const VLTemplateViewController::DefaultValueField &field)
{
    return VLTemplate::keyForDictionary(field.dictionary) + u'.' + field.key;
}

// An invalid value, as for a missing key, gives empty text.
QString valueText(const QVariant &value)
{
    if (value.typeId() == QMetaType::QUrl)
        return value.toUrl().toString();
    return value.toString();
}

} // namespace

VLTemplateViewController::VLTemplateViewController(QObject *parent)
    : QObject(parent), m_objectController(new VLTemplateObjectController(this))
{
    m_objectController->setDelegate(this);
}

VLTemplateViewController::~VLTemplateViewController()
{
    // The view may have no parent, so it is deleted here. If a parent widget has already destroyed
    // it, the QPointer is null and the delete does nothing.
    delete m_view;
}

void VLTemplateViewController::setCurrentTemplate(const std::shared_ptr<VLTemplate> &currentTemplate)
{
    // Held weakly: once the owner lets the template go, currentTemplate() answers null and edits
    // are ignored.
    m_currentTemplate = currentTemplate;
    if (m_view)
        showTemplateValues();
}

QWidget *VLTemplateViewController::view()
{
    if (!m_view)
        loadView();
    return m_view;
}

QIcon VLTemplateViewController::iconImage() const
{
    const QSizeF size = VLTemplateImage::defaultSize(iconImageName());
    if (size.isEmpty())
        return {};
    return QIcon(VLTemplateImage::pixmap(iconImageName(), size, 2.0));
}

bool VLTemplateViewController::commitEditing()
{
    // Every field writes into the template as it is edited: nothing is left pending.
    return true;
}

bool VLTemplateViewController::validateTemplate()
{
    m_templateErrors.clear();
    // Without a view there are no fields to commit. The base commitEditing always succeeds, but a
    // subclass may refuse.
    if (isViewLoaded() && !commitEditing())
        return false;
    // Stored before the delegate is called, so that it can read templateErrors() inside its
    // callback.
    m_templateErrors = templateValidationErrors();
    VLTemplate *validated = currentTemplate();
    if (m_templateErrors.isEmpty()) {
        if (m_delegate)
            m_delegate->templateViewControllerDidValidateTemplate(*this, validated);
        return true;
    }
    if (m_delegate)
        m_delegate->templateViewControllerDidFailToValidateTemplate(*this, validated);
    return false;
}

void VLTemplateViewController::loadView()
{
    m_view = new QWidget;
    m_view->setObjectName(identifier());
    auto *layout = new QVBoxLayout(m_view);
    auto *rowsTitle = new QLabel(tr("Fields shown in the item editor"), m_view);
    layout->addWidget(rowsTitle);
    auto *rowsBox = new QWidget(m_view);
    m_viewSettingsForm = new QFormLayout(rowsBox);
    layout->addWidget(rowsBox);

    const std::vector<DefaultValueField> fields = defaultValueFields();
    if (!fields.empty()) {
        layout->addWidget(new QLabel(tr("Default values of new items"), m_view));
        auto *valuesForm = new QFormLayout;
        for (const DefaultValueField &field : fields) {
            const QString name = fieldName(field);
            if (field.kind == ValueKind::Flag) {
                auto *box = new QCheckBox(field.title, m_view);
                box->setObjectName(name);
                // The field is captured by value, since the loop's reference ends before the
                // signal can arrive.
                connect(box, &QCheckBox::toggled, this, [this, field] { defaultValueEdited(field); });
                m_flagFields.insert(name, box);
                valuesForm->addRow(QString(), box);
            } else {
                auto *edit = new QLineEdit(m_view);
                edit->setObjectName(name);
                // textEdited comes only from the user's typing, not from setText, so filling the
                // form does not trigger it.
                connect(edit, &QLineEdit::textEdited, this, [this, field] { defaultValueEdited(field); });
                m_valueFields.insert(name, edit);
                valuesForm->addRow(field.title, edit);
            }
        }
        layout->addLayout(valuesForm);
    }
    layout->addStretch(1);
    // Comes last because it looks the controls up in the hashes filled above.
    showTemplateValues();
}

void VLTemplateViewController::showTemplateValues()
{
    VLTemplate *shown = currentTemplate();
    // setChecked on a flag box emits toggled when the state changes; this makes the handler ignore
    // it.
    m_showingValues = true;
    // The row switches follow the template's dictionary: one check box per entry.
    while (m_viewSettingsForm->rowCount() > 0)
        m_viewSettingsForm->removeRow(0);
    // removeRow has deleted the boxes, so the hash would otherwise keep dangling pointers.
    m_viewSettingBoxes.clear();
    if (shown) {
        // A QVariantMap iterates in key order, which is therefore the order of the rows.
        const QVariantMap settings = shown->dictionary(viewSettingsDictionary());
        for (auto entry = settings.constBegin(); entry != settings.constEnd(); ++entry) {
            const QString key = entry.key();
            // The row's key as the template stores it: outside text, shown as plain text.
            auto *box = new QCheckBox(QString(key).replace(u'&', QStringLiteral("&&")));
            // The name keeps the key unescaped: for "a&b" the label text is "a&&b" but the object
            // name stays "a&b".
            box->setObjectName(key);
            box->setChecked(entry.value().toBool());
            // Connected after setChecked, so the initial state is not reported as an edit.
            connect(box, &QCheckBox::toggled, this, [this, key](bool on) { viewSettingToggled(key, on); });
            m_viewSettingBoxes.insert(key, box);
            m_viewSettingsForm->addRow(QString(), box);
        }
    }
    for (const DefaultValueField &field : defaultValueFields()) {
        // With no template or no stored default the value is invalid, which unchecks the box or
        // empties the field.
        const QVariant value = shown ? shown->dictionary(field.dictionary).value(field.key) : QVariant();
        const QString name = fieldName(field);
        if (QCheckBox *box = m_flagFields.value(name))
            box->setChecked(value.toBool());
        else if (QLineEdit *edit = m_valueFields.value(name))
            edit->setText(valueText(value));
    }
    m_showingValues = false;
}

void VLTemplateViewController::viewSettingToggled(const QString &key, bool on)
{
    VLTemplate *edited = currentTemplate();
    if (m_showingValues || !edited)
        return;
    // The map is a local copy; the change reaches the template only through setDictionary.
    QVariantMap settings = edited->dictionary(viewSettingsDictionary());
    settings.insert(key, on);
    edited->setDictionary(viewSettingsDictionary(), settings);
    m_objectController->changeValue();
}

// Writes one control's value into the template. For an integer field " 42 " stores the number 42,
// blank text removes the key, and "4x" returns early, leaving the stored value as it was and
// reporting nothing. A text field stores "42" as trimmed text.
void VLTemplateViewController::defaultValueEdited(const DefaultValueField &field)
{
    VLTemplate *edited = currentTemplate();
    if (m_showingValues || !edited)
        return;
    const QString name = fieldName(field);
    QVariantMap values = edited->dictionary(field.dictionary);
    if (QCheckBox *box = m_flagFields.value(name)) {
        values.insert(field.key, box->isChecked());
    } else {
        // Each field that is not a flag has a line edit under its name, so the lookup finds one
        // here.
        const QString text = m_valueFields.value(name)->text().trimmed();
        bool isNumber = false;
        const qint64 number = text.toLongLong(&isNumber);
        if (text.isEmpty())
            values.remove(field.key);
        else if (field.kind == ValueKind::Integer && isNumber)
            values.insert(field.key, number);
        else if (field.kind == ValueKind::Integer)
            return;
        else
            values.insert(field.key, text);
    }
    edited->setDictionary(field.dictionary, values);
    // Flags report a changed value and line edits an ended edit, the latter after each accepted
    // change of the text.
    if (field.kind == ValueKind::Flag)
        m_objectController->changeValue();
    else
        m_objectController->objectDidEndEditing();
}

void VLTemplateViewController::templateObjectControllerDidChangeTemplate(VLTemplateObjectController &)
{
    if (m_delegate)
        m_delegate->templateViewControllerDidChangeTemplate(*this);
}

void VLTemplateViewController::templateObjectControllerValidateTemplate(VLTemplateObjectController &)
{
    // The result is not needed here: the delegate hears of success or failure from
    // validateTemplate itself.
    validateTemplate();
}
