/*
 * Makes controls bound to user-default keys and records for each how to show its stored value and,
 * for number fields, how to settle typed text. Later changes travel from control to defaults by
 * signal connections, and readValues goes the other way. The factory methods connect a signal only
 * after add has done the first read, so making a control writes nothing back. The bindings hold
 * bare pointers, so the controls must outlive any use of them.
 */
#include "VLPrefsDefaultsBinding.h"

#include "platform/VLUserDefaults.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSpinBox>

namespace {

VLUserDefaults &boundDefaults()
{
    return VLUserDefaults::standardUserDefaults();
}

} // namespace

void VLPrefsDefaultsBinding::add(QWidget *control, std::function<void()> read, std::function<bool()> commit)
{
    m_bindings.append({control, std::move(read), std::move(commit)});
    m_bindings.last().read();
}

QCheckBox *VLPrefsDefaultsBinding::checkBox(const QString &title, const QString &key)
{
    auto *box = new QCheckBox(title);
    box->setObjectName(key);
    add(box, [box, key] { box->setChecked(boundDefaults().boolForKey(key)); }, {});
    connect(box, &QCheckBox::toggled, this, [box, key] { boundDefaults().setObject(box->isChecked(), key); });
    return box;
}

QComboBox *VLPrefsDefaultsBinding::popUp(const QStringList &titles, const QString &key,
                                         const QVariantList &values)
{
    auto *popUp = new QComboBox;
    popUp->setObjectName(key);
    // When values are given there must be one for each title, as values.at has no fallback for a
    // missing index.
    for (int index = 0; index < titles.size(); ++index)
        popUp->addItem(titles.at(index), values.isEmpty() ? QVariant(index) : values.at(index));
    const auto write = [popUp, key] {
        if (popUp->currentIndex() < 0)
            return false;
        boundDefaults().setObject(popUp->currentData(), key);
        return true;
    };
    add(popUp,
        [popUp, key] {
            const QVariant stored = boundDefaults().objectForKey(key);
            int index = -1;
            // Compared as text, so a stored number 2 and a stored "2" both choose the row holding
            // 2. No match leaves the index at -1 and the pop-up without a selection.
            for (int row = 0; row < popUp->count() && index < 0; ++row) {
                if (stored.isValid() && popUp->itemData(row).toString() == stored.toString())
                    index = row;
            }
            popUp->setCurrentIndex(index);
        },
        {});
    // The activated signal comes from the user's choice, not from setCurrentIndex, so reading
    // never writes.
    connect(popUp, &QComboBox::activated, this, write);
    return popUp;
}

QSpinBox *VLPrefsDefaultsBinding::spinBox(const QString &key, int minimum, int maximum)
{
    auto *spinBox = new QSpinBox;
    spinBox->setObjectName(key);
    spinBox->setRange(minimum, maximum);
    // Every number the field takes is written as it is typed; what it cannot take stays pending.
    const auto commit = [spinBox] {
        // With a range of 1400 to 3000, a typed 14 is unfinished and is refused here.
        if (!spinBox->hasAcceptableInput())
            return false;
        spinBox->interpretText();
        return true;
    };
    add(
        spinBox,
        [spinBox, key] {
            // An absent value shows as the lowest one without being written.
            spinBox->setValue(int(boundDefaults().integerForKey(key)));
        },
        commit);
    connect(spinBox, &QSpinBox::valueChanged, this,
            [key](int value) { boundDefaults().setObject(value, key); });
    return spinBox;
}

QLineEdit *VLPrefsDefaultsBinding::textField(const QString &key)
{
    auto *field = new QLineEdit;
    field->setObjectName(key);
    // An emptied field removes its key rather than storing empty text.
    const auto write = [key](const QString &text) {
        if (text.isEmpty())
            boundDefaults().removeObjectForKey(key);
        else
            boundDefaults().setObject(text, key);
    };
    add(field, [field, key] { field->setText(boundDefaults().stringForKey(key)); }, {});
    // The textEdited signal likewise ignores setText.
    connect(field, &QLineEdit::textEdited, this, write);
    return field;
}

void VLPrefsDefaultsBinding::readValues()
{
    for (const Binding &binding : std::as_const(m_bindings)) {
        // setChecked and setValue emit the signals that write; unblocked, an absent number shown
        // as the minimum would be stored.
        const QSignalBlocker blocker(binding.control);
        binding.read();
    }
}

bool VLPrefsDefaultsBinding::commitEditing()
{
    bool committed = true;
    for (const Binding &binding : std::as_const(m_bindings)) {
        // There is no early return, so the fields after a refused one are still committed.
        if (binding.commit && !binding.commit())
            committed = false;
    }
    return committed;
}

void VLPrefsDefaultsBinding::discardEditing()
{
    for (const Binding &binding : std::as_const(m_bindings)) {
        // A spin box settles its typed text on losing focus, so that comes before the stored
        // values are read.
        if (binding.control->hasFocus())
            binding.control->clearFocus();
    }
    readValues();
}
