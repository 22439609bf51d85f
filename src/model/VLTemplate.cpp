#include "VLTemplate.h"

#include "model/VLApplicationResources.h"
#include "platform/VLLog.h"

#include <QCoreApplication>

namespace {

const QString ResourceName = QStringLiteral("ItemTemplates");
const QString NameKey = QStringLiteral("name");
const QString DescriptionTextKey = QStringLiteral("descriptionText");
// Left out of the standard templates: the service it was made for is gone.
const QString ITunesUPodcastingTemplate = QStringLiteral("VLiTunesUPodcastingTemplate");

QVariantMap itemTemplatesResource()
{
    VLError error;
    const QVariant resource = VLApplicationResources::propertyListResource(ResourceName, &error);
    if (!resource.isValid())
        VLLog::log("Cannot read the built-in item templates: %@", error);
    return resource.toMap();
}

// A built-in template; its name and description are keys of the string table and their own fallback text.
std::shared_ptr<VLTemplate> builtInTemplate(const QVariantMap &entry)
{
    auto itemTemplate = VLLibraryObject::initWithPropertyListRepresentation<VLTemplate>(entry);
    const auto localized = [](const QString &key) {
        return key.isEmpty() ? key : QCoreApplication::translate("ItemTemplates", key.toUtf8().constData());
    };
    itemTemplate->setName(localized(itemTemplate->name()));
    itemTemplate->setDescriptionText(localized(itemTemplate->descriptionText()));
    return itemTemplate;
}

} // namespace

std::shared_ptr<VLTemplate> VLTemplate::defaultTemplate()
{
    return builtInTemplate(itemTemplatesResource().value(QStringLiteral("VLDefaultTemplate")).toMap());
}

QList<std::shared_ptr<VLTemplate>> VLTemplate::standardTemplates()
{
    QList<std::shared_ptr<VLTemplate>> templates;
    for (const QVariant &entry :
         itemTemplatesResource().value(QStringLiteral("VLStandardTemplates")).toList()) {
        if (entry.typeId() != QMetaType::QVariantMap)
            continue;
        auto itemTemplate = builtInTemplate(entry.toMap());
        if (itemTemplate->identifier() != ITunesUPodcastingTemplate)
            templates.append(std::move(itemTemplate));
    }
    return templates;
}

const VLPropertyKeyTable &VLTemplate::propertyKeys() const
{
    static const VLPropertyKeyTable table(
        &baseKeyTable(),
        {
            vlProperty(NameKey, &VLTemplate::name, &VLTemplate::setName),
            vlProperty(DescriptionTextKey, &VLTemplate::descriptionText, &VLTemplate::setDescriptionText),
            vlProperty("identifier", &VLTemplate::identifier, &VLTemplate::setIdentifier),
            vlProperty("templateType", &VLTemplate::templateType, &VLTemplate::setTemplateType),
            vlProperty("version", &VLTemplate::version, &VLTemplate::setVersion),
            vlProperty("introductionVersion", &VLTemplate::introductionVersion,
                       &VLTemplate::setIntroductionVersion),
        });
    return table;
}
