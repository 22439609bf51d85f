#pragma once

#include <QVariant>

class QComboBox;

// Choosing a pop-up button's item by what it stands for.
namespace VLPopUpButtonExtensions {

// Selects the first item whose data of the role equals the object; without such an item the selection
// stays as it was. Answers whether an item was found.
bool selectItemWithRepresentedObject(QComboBox &popUp, const QVariant &object, int role = Qt::UserRole);

} // namespace VLPopUpButtonExtensions
