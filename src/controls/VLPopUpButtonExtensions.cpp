/*
 * Makes current the first combo box item whose stored QVariant equals the given one, searching
 * from the top.
 */
#include "VLPopUpButtonExtensions.h"

#include <QComboBox>

bool VLPopUpButtonExtensions::selectItemWithRepresentedObject(QComboBox &popUp, const QVariant &object, int role)
{
    for (int index = 0; index < popUp.count(); ++index) {
        if (popUp.itemData(index, role) == object) {
            popUp.setCurrentIndex(index);
            return true;
        }
    }
    return false;
}
