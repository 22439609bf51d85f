/*
 * Builds the templates popup from top to bottom as a flat list of entries, separators included.
 * Each entry carries its template, so a choice needs no lookup by title.
 */
#include "VLTemplatesPopupEntries.h"

#include "model/VLTemplate.h"

#include <QCoreApplication>

#include <algorithm>

namespace {

QString templatesPopupText(const char *text)
{
    return QCoreApplication::translate("VLTemplatesPopupEntry", text);
}

} // namespace

QList<VLTemplatesPopupEntry> VLTemplatesPopupEntry::entries(const std::shared_ptr<VLTemplate> &selected,
                                                            const std::shared_ptr<VLTemplate> &defaultTemplate,
                                                            const QList<std::shared_ptr<VLTemplate>> &templates)
{
    QList<VLTemplatesPopupEntry> entries;
    if (selected && selected->templateType() == VLTemplate::FeedTemplateType) {
        entries.append({Custom, templatesPopupText("Custom"), selected, QString(), true});
        // A default-constructed entry is a separator.
        entries.append(VLTemplatesPopupEntry());
    }
    // The default template is ticked only when it is the selected object itself; the others below
    // are compared with isEqualToTemplate.
    if (defaultTemplate)
        entries.append({SavedTemplate, defaultTemplate->name(), defaultTemplate, defaultTemplate->descriptionText(),
                        defaultTemplate == selected});
    QList<std::shared_ptr<VLTemplate>> sorted = templates;
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto &a, const auto &b) {
        return QString::compare(a->name(), b->name(), Qt::CaseInsensitive) < 0;
    });
    // The count includes the default template if it is listed, so the default and one other
    // already bring the separator.
    if (sorted.size() >= 2)
        entries.append(VLTemplatesPopupEntry());
    // Empty names sort first, and only they advance the number: "", "B", "" become "Untitled
    // Template 1", "Untitled Template 2", "B".
    int untitled = 0;
    for (const std::shared_ptr<VLTemplate> &listed : std::as_const(sorted)) {
        // Already added above the separator.
        if (listed == defaultTemplate)
            continue;
        const QString title = listed->name().isEmpty()
                                  ? templatesPopupText("Untitled Template %1").arg(++untitled)
                                  : listed->name();
        entries.append({SavedTemplate, title, listed, listed->descriptionText(),
                        selected && listed->isEqualToTemplate(*selected)});
    }
    // An empty library gets neither the closing separator nor the edit entry.
    if (!templates.isEmpty()) {
        entries.append(VLTemplatesPopupEntry());
        entries.append({EditTemplates, templatesPopupText("Edit Templates..."), nullptr, QString(), false});
    }
    return entries;
}
