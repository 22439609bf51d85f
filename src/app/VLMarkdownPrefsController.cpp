/*
 * Builds the Markdown pane from controls bound to user defaults, and supplies the values a reset
 * puts back. The check boxes come from a table and the marker fields follow one by one. On leaving
 * the pane, the edits are committed before the stored horizontal-rule marker is checked.
 */
#include "VLMarkdownPrefsController.h"

#include "VLPrefsDefaultsBinding.h"

#include "model/VLMarkdownStyle.h"
#include "platform/VLUserDefaults.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLineEdit>

namespace {

// Serves both as the reset value and as the replacement in endShowPrefs(), so it must itself pass
// isUsableHardReturn().
const QString DefaultHardReturn = QStringLiteral("***");

} // namespace

VLMarkdownPrefsController::VLMarkdownPrefsController(QWidget *prefsWindow)
    : VLDefaultsPrefsController(prefsWindow)
{
    // QT_TR_NOOP only marks the titles for translation; tr() in the loop looks them up. A switch
    // added here needs an entry in resetValues() as well, since the two lists are kept by hand.
    const struct
    {
        const char *title;
        const char *key;
    } switches[] = {
        {QT_TR_NOOP("Link bare web addresses"), "VLMarkdownUseAutoLinkedURLs"},
        {QT_TR_NOOP("Fenced code blocks"), "VLMarkdownUseFencedCodeBlocks"},
        {QT_TR_NOOP("Line breaks are hard breaks"), "VLMarkdownUseHardNewLines"},
        {QT_TR_NOOP("Strikethroughs"), "VLMarkdownUseStrikethroughs"},
        {QT_TR_NOOP("Tables"), "VLMarkdownUseTables"},
        {QT_TR_NOOP("Underscores inside words"), "VLMarkdownUseUnderscoresInWords"},
        {QT_TR_NOOP("Ask before converting a description to Markdown"), "VLAskBeforeConvertingToMarkdown"},
    };
    for (const auto &entry : switches)
        form()->addRow(binding()->checkBox(tr(entry.title), QString::fromLatin1(entry.key)));
    form()->addRow(tr("List bullet:"), binding()->textField(VLMarkdownStyle::PreferredBulletKey));
    form()->addRow(tr("Strong:"), binding()->textField(VLMarkdownStyle::PreferredStrongKey));
    form()->addRow(tr("Emphasis:"), binding()->textField(VLMarkdownStyle::PreferredEmphasisKey));
    form()->addRow(tr("Horizontal rule:"), binding()->textField(VLMarkdownStyle::HardReturnKey));
}

QList<VLDefaultsPrefsController::ResetValue> VLMarkdownPrefsController::resetValues() const
{
    return {{QStringLiteral("VLMarkdownUseAutoLinkedURLs"), true},
            {QStringLiteral("VLMarkdownUseFencedCodeBlocks"), true},
            {QStringLiteral("VLMarkdownUseHardNewLines"), true},
            {QStringLiteral("VLMarkdownUseStrikethroughs"), true},
            {QStringLiteral("VLMarkdownUseTables"), true},
            {QStringLiteral("VLMarkdownUseUnderscoresInWords"), true},
            {QStringLiteral("VLAskBeforeConvertingToMarkdown"), true},
            {VLMarkdownStyle::PreferredBulletKey, QStringLiteral("*")},
            {VLMarkdownStyle::PreferredStrongKey, QStringLiteral("**")},
            {VLMarkdownStyle::PreferredEmphasisKey, QStringLiteral("_")},
            {VLMarkdownStyle::HardReturnKey, DefaultHardReturn}};
}

bool VLMarkdownPrefsController::isUsableHardReturn(const QString &marker)
{
    // The characters are counted anywhere in the text and the two kinds are not added together: "*
    // *" passes with two stars, "*-" fails with one of each, and empty text fails.
    return marker.count(QLatin1Char('*')) >= 2 || marker.count(QLatin1Char('-')) >= 2;
}

bool VLMarkdownPrefsController::endShowPrefs()
{
    // The check below reads the stored value, so text still being edited has to be committed
    // first. If that is refused, the pane reports that it cannot be left.
    if (!binding()->commitEditing())
        return false;
    VLUserDefaults &defaults = VLUserDefaults::standardUserDefaults();
    if (!isUsableHardReturn(defaults.stringForKey(VLMarkdownStyle::HardReturnKey))) {
        defaults.setObject(DefaultHardReturn, VLMarkdownStyle::HardReturnKey);
        // The default was written past the binding, so the binding has to read it again. A poor
        // marker is replaced rather than refused, and leaving still succeeds.
        binding()->readValues();
    }
    return true;
}
