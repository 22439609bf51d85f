/*
 * Builds a single row for the creator and binds it to the edited item. Suggestions are looked up
 * by the field's key, so the key set in the constructor and the one tested in
 * completionsForField() must stay the same.
 */
#include "VLDublinCoreItemEditController.h"

#include "VLEditorFieldView.h"
#include "VLItemEditController.h"
#include "VLItemObjectController.h"

#include "controls/VLAutoCompleteField.h"
#include "feedxml/VLDublinCoreItemAttributes.h"
#include "model/VLFeedItem.h"
#include "platform/VLAddressBook.h"

VLDublinCoreItemEditController::VLDublinCoreItemEditController(std::shared_ptr<VLFeedItem> item,
                                                               VLItemEditController &itemEditController)
    : VLItemEditViewController(std::move(item), itemEditController)
{
    m_creatorField = new VLAutoCompleteField;
    m_creatorField->setAutoCompleteKey(QStringLiteral("dublinCoreAttributes.creator"));
    m_creatorField->setCompletionDelegate(this);
    // An item may have no Dublin Core attributes: the field then shows an empty text, and a typed
    // creator is dropped rather than creating them.
    attributesController()->bindText(
        m_creatorField,
        [](const VLFeedItem &edited) {
            return edited.dublinCoreAttributes() ? edited.dublinCoreAttributes()->creator() : QString();
        },
        [](VLFeedItem &edited, const QString &creator) {
            if (edited.dublinCoreAttributes())
                edited.dublinCoreAttributes()->setCreator(creator);
        });
    addItemView(QStringLiteral("DCCreator"), VLEditorFieldView::itemRow(tr("Creator:"), m_creatorField, nullptr));
    attributesController()->refresh();
}

bool VLDublinCoreItemEditController::fieldShouldAutoComplete(VLAutoCompleteField *field)
{
    return itemEditController().fieldShouldAutoComplete(field);
}

QStringList VLDublinCoreItemEditController::completionsForField(VLAutoCompleteField *field)
{
    QStringList completions = itemEditController().possibleValuesForFieldWithKey(field->autoCompleteKey());
    // Address book names follow the values found through the item editor, and a name present in
    // both is listed twice.
    if (field->autoCompleteKey() == QLatin1String("dublinCoreAttributes.creator"))
        completions += VLAddressBook::sharedAddressBook().namesMatchingPartialString(field->text());
    return completions;
}
