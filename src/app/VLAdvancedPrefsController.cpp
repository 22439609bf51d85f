/*
 * Fills a preferences form whose controls are tied to their keys by the binding, so nothing here
 * reads or stores a value itself. The same keys return in the reset list, each with the value to
 * go back to, so a preference added to the form needs its entry there as well. The bookmarklets
 * button stands apart, since it only opens a page.
 */
#include "VLAdvancedPrefsController.h"

#include "VLBookmarkletsPage.h"
#include "VLPrefsDefaultsBinding.h"

#include "model/VLFeedLanguage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QPushButton>

VLAdvancedPrefsController::VLAdvancedPrefsController(QWidget *prefsWindow)
    : VLDefaultsPrefsController(prefsWindow)
{
    QStringList names;
    QVariantList codes;
    // One loop fills both lists, since the pop-up matches them by position: the third name belongs
    // to the third code.
    for (const std::shared_ptr<VLFeedLanguage> &language : allLanguages()) {
        names.append(language->name());
        codes.append(language->code());
    }
    form()->addRow(tr("Language of new feeds:"),
                   binding()->popUp(names, VLFeedLanguage::DefaultLanguageCodeKey, codes));
    form()->addRow(
        binding()->checkBox(tr("Format feed XML files for reading"), QStringLiteral("VLFormatXMLFiles")));
    form()->addRow(binding()->checkBox(tr("Podcast feeds write descriptions in the older form"),
                                       QStringLiteral("VLApplePodcastsUseLegacyDescription")));
    form()->addRow(binding()->checkBox(tr("Log connections in detail"), QStringLiteral("ServerDebug")));
    auto *bookmarklets = new QPushButton(tr("Show Bookmarklets…"));
    bookmarklets->setObjectName(QStringLiteral("showBookmarklets"));
    connect(bookmarklets, &QPushButton::clicked, this, &VLAdvancedPrefsController::showBookmarklets);
    // The empty label puts the button in the field column.
    form()->addRow(QString(), bookmarklets);
}

QList<VLDefaultsPrefsController::ResetValue> VLAdvancedPrefsController::resetValues() const
{
    // The language carries an empty value here, while the check boxes name theirs outright.
    return {{VLFeedLanguage::DefaultLanguageCodeKey, {}},
            {QStringLiteral("VLFormatXMLFiles"), true},
            {QStringLiteral("VLApplePodcastsUseLegacyDescription"), false},
            {QStringLiteral("ServerDebug"), false}};
}

QList<std::shared_ptr<VLFeedLanguage>> VLAdvancedPrefsController::allLanguages()
{
    return VLFeedLanguage::allLanguages();
}

void VLAdvancedPrefsController::showBookmarklets()
{
    VLBookmarkletsPage::show();
}
