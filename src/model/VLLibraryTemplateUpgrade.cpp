// VLLibrary: bringing the library's copies of the built-in templates up to this version's.

#include "VLLibrary.h"

#include "model/VLTemplate.h"

#include <algorithm>

namespace {

const QString RetiredTemplateIdentifier = QStringLiteral("VLiTunesUPodcastingTemplate");
const QString CombinedITunesOptionsRow = QStringLiteral("iTunesOptions");

std::shared_ptr<VLTemplate> templateOfDefaultType(const QList<std::shared_ptr<VLTemplate>> &templates)
{
    const auto found = std::find_if(templates.cbegin(), templates.cend(), [](const auto &itemTemplate) {
        return itemTemplate->isDefaultTemplate();
    });
    return found == templates.cend() ? nullptr : *found;
}

} // namespace

void VLLibrary::upgradeTemplates()
{
    QList<std::shared_ptr<VLTemplate>> candidates = VLTemplate::standardTemplates();
    candidates.append(VLTemplate::defaultTemplate());

    QList<std::shared_ptr<VLTemplate>> added;
    for (const auto &candidate : std::as_const(candidates)) {
        // The default template has no identifier: it is the library's template of its type. Matching the
        // empty identifier instead would give the user's own templates, which have none either, its settings.
        const std::shared_ptr<VLTemplate> own = candidate->identifier().isEmpty()
                                                    ? templateOfDefaultType(m_templates)
                                                    : templateWithIdentifier(candidate->identifier());
        // The library's object (and its identifier, which feeds refer to) stays; only its settings change.
        if (own && own->version() < candidate->version())
            own->setValuesFromTemplate(*candidate);
        // A template the user deleted comes back only when it is newer than the library being read.
        if (!own && candidate->introductionVersion() > m_libraryVersion)
            added.append(candidate);
    }
    m_templates.append(added);
    m_templates.erase(std::remove_if(m_templates.begin(), m_templates.end(),
                                     [](const auto &itemTemplate) {
                                         return itemTemplate->identifier() == RetiredTemplateIdentifier;
                                     }),
                      m_templates.end());
}

void VLLibrary::upgradeTemplatesForVersion2()
{
    for (const auto &itemTemplate : std::as_const(m_templates)) {
        QVariantMap settings = itemTemplate->iTunesViewSettings();
        if (!settings.value(CombinedITunesOptionsRow).toBool())
            continue;
        settings.remove(CombinedITunesOptionsRow);
        settings.insert(QStringLiteral("iTunesAdvisory"), true);
        settings.insert(QStringLiteral("iTunesBlock"), true);
        itemTemplate->setITunesViewSettings(settings);
    }
}
