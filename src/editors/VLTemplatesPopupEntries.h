#pragma once

#include <QList>
#include <QString>

#include <memory>

class VLTemplate;

// One entry of Template mode's templates popup.
struct VLTemplatesPopupEntry
{
    enum Kind { Custom, SavedTemplate, Separator, EditTemplates };

    Kind kind = Separator;
    QString title;
    std::shared_ptr<VLTemplate> itemTemplate;
    QString toolTip;
    bool isOn = false;

    // The popup for the selected template: "Custom" and a separator for a feed's own template; the
    // library's default template; the other templates by name ignoring case ("Untitled Template 1", 2, ...
    // for unnamed ones), after a separator when the library holds two or more; then a separator and
    // "Edit Templates...".
    static QList<VLTemplatesPopupEntry> entries(const std::shared_ptr<VLTemplate> &selected,
                                                const std::shared_ptr<VLTemplate> &defaultTemplate,
                                                const QList<std::shared_ptr<VLTemplate>> &templates);
};
