/*
 * Edits a feed's Flattr attributes in a form of text fields, two pop-ups and a check box. Each
 * text field is stored with its own getter and setter, so updateFields and commitEditing walk one
 * list in opposite directions. Texts are written when editing finishes or commitEditing is called,
 * while the pop-ups and the check box write at once. The attributes are looked up anew for each
 * use, and without them the form is simply blank.
 */
#include "VLFlattrInfoViewController.h"

#include "feedxml/VLFlattrCategory.h"
#include "feedxml/VLFlattrFeedAttributes.h"
#include "feedxml/VLFlattrLanguage.h"
#include "model/VLFeed.h"

#include <QCheckBox>
#include <QCollator>
#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>

#include <algorithm>

namespace {

// Serves categories and languages alike, needing only identifier() and localizedText() from them.
// The list is taken by value because it is sorted here.
template <typename Choice>
void fillFlattrChoicePopup(QComboBox *popup, const QString &noneTitle, QList<std::shared_ptr<const Choice>> choices,
                           const std::shared_ptr<const Choice> &chosen)
{
    // Sorts the way the user's locale orders words, ignoring case; entries that compare equal keep
    // their given order.
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(choices.begin(), choices.end(), [&collator](const auto &a, const auto &b) {
        return collator.compare(a->localizedText(), b->localizedText()) < 0;
    });
    popup->clear();
    popup->addItem(noneTitle);
    // Row 0 is the "none" entry. A chosen value that isn't in the list leaves -1, so the pop-up
    // shows no row instead of claiming that nothing was chosen.
    int selected = chosen ? -1 : 0;
    for (const auto &choice : std::as_const(choices)) {
        // The count before adding is the row the item is about to get: with the "none" entry and
        // one choice in place it is 2, and the item lands in row 2. Identifiers are compared
        // because the chosen object needn't be the same instance as the listed one.
        if (chosen && choice->identifier() == chosen->identifier())
            selected = popup->count();
        popup->addItem(choice->localizedText(), choice->identifier());
    }
    popup->setCurrentIndex(selected);
}

} // namespace

VLFlattrInfoViewController::VLFlattrInfoViewController(QWidget *parent)
    : VLFeedInfoViewController(parent), m_detailView(new QWidget)
{
    // The layout has to be installed before the first addTextField call, which fetches it from
    // m_detailView.
    auto *form = new QFormLayout(m_detailView);
    // The leading nullptr is the place of the line edit, which addTextField fills in.
    addTextField(tr("Username:"), {nullptr, &VLFlattrFeedAttributes::userName, &VLFlattrFeedAttributes::setUserName});
    // The address is a QUrl, so small functions convert it to and from text; the other fields can
    // name their accessors directly.
    addTextField(tr("URL:"), {nullptr, [](const VLFlattrFeedAttributes &a) { return a.URL().toString(); },
                              [](VLFlattrFeedAttributes &a, const QString &text) { a.setURL(QUrl(text)); }});
    addTextField(tr("Title:"), {nullptr, &VLFlattrFeedAttributes::title, &VLFlattrFeedAttributes::setTitle});
    addTextField(tr("Description:"), {nullptr, &VLFlattrFeedAttributes::descriptionText,
                                      &VLFlattrFeedAttributes::setDescriptionText});
    addTextField(tr("Tags:"), {nullptr, &VLFlattrFeedAttributes::tags, &VLFlattrFeedAttributes::setTags});

    m_languagesPopup = new QComboBox(m_detailView);
    // Rebuilding the pop-up in fillFlattrChoicePopup doesn't emit activated, so only a user's
    // choice reaches the attributes.
    connect(m_languagesPopup, &QComboBox::activated, this, [this](int index) {
        if (VLFlattrFeedAttributes *attributes = flattrAttributes())
            attributes->setLanguage(
                VLFlattrLanguage::languageWithIdentifier(m_languagesPopup->itemData(index).toString()));
    });
    form->addRow(tr("Language:"), m_languagesPopup);
    m_categoriesPopup = new QComboBox(m_detailView);
    connect(m_categoriesPopup, &QComboBox::activated, this, [this](int index) {
        if (VLFlattrFeedAttributes *attributes = flattrAttributes())
            attributes->setCategory(
                VLFlattrCategory::categoryWithIdentifier(m_categoriesPopup->itemData(index).toString()));
    });
    form->addRow(tr("Category:"), m_categoriesPopup);
    m_hiddenBox = new QCheckBox(tr("Hidden"), m_detailView);
    connect(m_hiddenBox, &QCheckBox::clicked, this, [this](bool on) {
        if (VLFlattrFeedAttributes *attributes = flattrAttributes())
            attributes->setHidden(on);
    });
    form->addRow(m_hiddenBox);

    addSection(tr("Auto-Submit URL"), QStringLiteral("flattr-autosubmiturl"), m_detailView, 100);
    finishSections(QStringLiteral("FlattrFeed"));
    // Comes last because it touches the pop-ups and the check box, which all have to exist by
    // then.
    updateFields();
}

QString VLFlattrInfoViewController::displayName() const
{
    return tr("Flattr");
}

QIcon VLFlattrInfoViewController::iconImage() const
{
    return paneImage(QStringLiteral("FlattrSettings"));
}

QIcon VLFlattrInfoViewController::bulletImage() const
{
    return paneImage(QStringLiteral("FlattrSettingsBullet"));
}

// The plain pointer is borrowed from the feed. Use it within one call and don't store it, since
// the selected feed can change.
VLFlattrFeedAttributes *VLFlattrInfoViewController::flattrAttributes() const
{
    return selectedFeed() ? selectedFeed()->flattrAttributes().get() : nullptr;
}

void VLFlattrInfoViewController::addTextField(const QString &title, const TextField &field)
{
    TextField added = field;
    added.field = new QLineEdit(m_detailView);
    // Finishing one field commits them all; commitEditing skips those without edits.
    connect(added.field, &QLineEdit::editingFinished, this, [this] { commitEditing(); });
    static_cast<QFormLayout *>(m_detailView->layout())->addRow(title, added.field);
    m_textFields.append(added);
}

VLValidationErrors VLFlattrInfoViewController::subviewErrors() const
{
    const VLFlattrFeedAttributes *attributes = flattrAttributes();
    return attributes ? attributes->errors() : VLValidationErrors();
}

// Having no attributes counts as success, as there is nothing to write.
bool VLFlattrInfoViewController::commitEditing()
{
    VLFlattrFeedAttributes *attributes = flattrAttributes();
    if (!attributes)
        return true;
    for (const TextField &text : std::as_const(m_textFields)) {
        // The modified mark is set by typing and cleared by setText, so text shown by updateFields
        // is never taken for an edit. The comparison then skips text that was changed and typed
        // back.
        if (text.field->isModified() && text.field->text() != text.value(*attributes))
            text.setValue(*attributes, text.field->text());
        // Without this, a later commit would consider the same edit again.
        text.field->setModified(false);
    }
    return true;
}

void VLFlattrInfoViewController::selectedFeedDidChange()
{
    updateFields();
}

// Replaces whatever is in the fields, including uncommitted typing. Without attributes both
// pop-ups fall back to their "none" row, as no choice is passed.
void VLFlattrInfoViewController::updateFields()
{
    const VLFlattrFeedAttributes *attributes = flattrAttributes();
    for (const TextField &text : std::as_const(m_textFields))
        text.field->setText(attributes ? text.value(*attributes) : QString());
    m_hiddenBox->setChecked(attributes && attributes->hidden());
    updateCategoriesPopup();
    updateLanguagesPopup();
}

void VLFlattrInfoViewController::updateCategoriesPopup()
{
    const VLFlattrFeedAttributes *attributes = flattrAttributes();
    fillFlattrChoicePopup(m_categoriesPopup, tr("No Category"), VLFlattrCategory::allCategories(),
                          attributes ? attributes->category() : nullptr);
}

void VLFlattrInfoViewController::updateLanguagesPopup()
{
    const VLFlattrFeedAttributes *attributes = flattrAttributes();
    fillFlattrChoicePopup(m_languagesPopup, tr("No Language"), VLFlattrLanguage::allLanguages(),
                          attributes ? attributes->language() : nullptr);
}
