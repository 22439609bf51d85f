/*
 * Each bind call turns one field into a Binding, a pair of closures: show puts the item's value
 * into the field and commit writes the field's value back. refresh runs the shows; commitEditing
 * runs the commits in the order of binding and stops at the first refusal. Line edits and date
 * pickers also commit when their editing ends, while check boxes and token fields write from their
 * own signals, so their commit merely agrees. Setters are called only for a value that differs
 * from the item's.
 */
#include "VLItemObjectController.h"

#include "controls/VLEditorDatePicker.h"
#include "controls/VLStringToURLTransformer.h"
#include "controls/VLTokenField.h"
#include "model/VLFeedItem.h"

#include <QAbstractButton>
#include <QLineEdit>

VLItemObjectController::VLItemObjectController(ContentSource content, QObject *parent)
    : QObject(parent)
    , m_content(std::move(content))
{
}

void VLItemObjectController::bindText(QLineEdit *field, Getter<QString> getter, Setter<QString> setter)
{
    Binding binding;
    binding.show = [field, getter](const VLFeedItem &item) {
        const QString value = getter(item);
        // Setting even equal text would move the cursor to the end and clear the undo history, so
        // a refresh leaves a matching field alone.
        if (field->text() != value)
            field->setText(value);
        field->setModified(false);
    };
    // Only what the user typed is written, so a value the item got meanwhile from elsewhere stays.
    binding.commit = [field, getter, setter](VLFeedItem &item) {
        if (field->isModified() && field->text() != getter(item))
            setter(item, field->text());
        field->setModified(false);
        return true;
    };
    addBinding(field, std::move(binding));
    // Must follow addBinding, because the connection remembers the index of the last binding. An
    // index stays right when the vector grows and moves its elements.
    commitWhenEditingEnds(field, &QLineEdit::editingFinished);
}

void VLItemObjectController::bindURL(QLineEdit *field, Getter<QUrl> getter, Setter<QUrl> setter)
{
    Binding binding;
    binding.show = [field, getter](const VLFeedItem &item) {
        const QString text = VLStringToURLTransformer::transformedValue(getter(item)).toString();
        if (field->text() != text)
            field->setText(text);
        field->setModified(false);
    };
    binding.commit = [field, getter, setter](VLFeedItem &item) {
        if (!field->isModified())
            return true;
        const QVariant value = VLStringToURLTransformer::reverseTransformedValue(field->text());
        const QUrl url = value.toUrl();
        // Blank text is not refused, so the user can clear the field. On a refusal the modified
        // flag stays set, and the next commit tests the text again.
        if (!field->text().trimmed().isEmpty() && !url.isValid())
            return false;
        if (url != getter(item))
            setter(item, url);
        field->setModified(false);
        return true;
    };
    addBinding(field, std::move(binding));
    commitWhenEditingEnds(field, &QLineEdit::editingFinished);
}

void VLItemObjectController::bindDate(VLEditorDatePicker *picker, Getter<QDateTime> getter, Setter<QDateTime> setter)
{
    Binding binding;
    // Set by the user's changes (the first focus of an empty picker among them), cleared by showing a value.
    auto edited = std::make_shared<bool>(false);
    connect(picker, &QDateTimeEdit::dateTimeChanged, this, [edited] { *edited = true; });
    binding.show = [picker, getter, edited](const VLFeedItem &item) {
        // This call can emit dateTimeChanged and so set the flag; it is cleared afterwards, or a
        // shown value would count as an edit.
        picker->setDateTimeValue(getter(item));
        *edited = false;
    };
    binding.commit = [picker, getter, setter, edited](VLFeedItem &item) {
        if (!*edited || picker->isEmpty())
            return true;
        *edited = false;
        // The item receives UTC: 12:00 in a zone two hours ahead is written as 10:00.
        const QDateTime chosen = picker->dateTime().toUTC();
        if (chosen != getter(item).toUTC())
            setter(item, chosen);
        return true;
    };
    addBinding(picker, std::move(binding));
    commitWhenEditingEnds(picker, &QAbstractSpinBox::editingFinished);
}

void VLItemObjectController::bindCheckBox(QAbstractButton *checkBox, Getter<bool> getter, Setter<bool> setter)
{
    Binding binding;
    binding.show = [checkBox, getter](const VLFeedItem &item) { checkBox->setChecked(getter(item)); };
    binding.commit = [](VLFeedItem &) { return true; };
    addBinding(checkBox, std::move(binding));
    // clicked comes only from the user. setChecked in show does not emit it, so a refresh writes
    // nothing back.
    connect(checkBox, &QAbstractButton::clicked, this, [this, getter, setter](bool checked) {
        if (const std::shared_ptr<VLFeedItem> item = m_content(); item && getter(*item) != checked)
            setter(*item, checked);
    });
}

void VLItemObjectController::bindTokens(VLTokenField *tokenField, Getter<QStringList> getter,
                                        Setter<QStringList> setter)
{
    Binding binding;
    binding.show = [tokenField, getter](const VLFeedItem &item) {
        const QStringList tokens = getter(item);
        if (tokenField->tokenTitles() != tokens)
            tokenField->setObjectValue(QVariantList(tokens.cbegin(), tokens.cend()));
    };
    binding.commit = [](VLFeedItem &) { return true; };
    addBinding(tokenField, std::move(binding));
    // If showing the item's tokens raises this signal too, the titles already equal the item's and
    // nothing is written.
    connect(tokenField, &VLTokenField::objectValueChanged, this, [this, tokenField, getter, setter] {
        const QStringList tokens = tokenField->tokenTitles();
        if (const std::shared_ptr<VLFeedItem> item = m_content(); item && getter(*item) != tokens)
            setter(*item, tokens);
    });
}

void VLItemObjectController::refresh()
{
    const std::shared_ptr<VLFeedItem> item = m_content();
    if (!item)
        return;
    for (const Binding &binding : m_bindings) {
        // The pointer turns null when the widget is destroyed. The closures hold plain pointers
        // and must not run after that.
        if (binding.field)
            binding.show(*item);
    }
}

bool VLItemObjectController::commitEditing()
{
    for (const Binding &binding : m_bindings) {
        // Fields bound before the refusing one have been written by now and stay written. The
        // refusing field still exists, since commitBinding accepts a binding whose field is gone.
        if (!commitBinding(binding)) {
            binding.field->setFocus();
            return false;
        }
    }
    return true;
}

void VLItemObjectController::addBinding(QWidget *field, Binding binding)
{
    binding.field = field;
    m_bindings.push_back(std::move(binding));
}

bool VLItemObjectController::commitBinding(const Binding &binding)
{
    // The local pointer keeps the item alive during the commit, even if a setter makes the editor
    // replace its copy.
    const std::shared_ptr<VLFeedItem> item = m_content();
    if (!item || !binding.field)
        return true;
    return binding.commit(*item);
}
