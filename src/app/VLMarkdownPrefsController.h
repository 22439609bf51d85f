#pragma once

#include "VLDefaultsPrefsController.h"

// The Markdown pane: the converter's extensions and the markers written when HTML becomes Markdown.
class VLMarkdownPrefsController : public VLDefaultsPrefsController
{
    Q_OBJECT

public:
    explicit VLMarkdownPrefsController(QWidget *prefsWindow);

    QString nibName() const override { return identifier(); }
    QString identifier() const override { return QStringLiteral("MarkdownPrefs"); }
    QString prefsTitle() const override { return tr("Markdown"); }
    QString helpAnchor() const override { return QStringLiteral("markdown_prefs"); }
    QList<ResetValue> resetValues() const override;

    // Commits the marker fields, then puts a usable horizontal-rule marker in place of one that is not.
    bool endShowPrefs() override;
    // A horizontal-rule marker holds at least two "*" or at least two "-".
    static bool isUsableHardReturn(const QString &marker);
};
