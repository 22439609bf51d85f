#pragma once

#include "model/VLLibraryObject.h"
#include "model/VLPropertyListKeeping.h"

#include <QList>
#include <QString>

#include <memory>

// An item template: what the item editor shows and what a new item starts with. The library keeps a list
// of them stored inside the library data file; a feed may carry one of its own (kind 0) in its per-feed
// record. Equality is identity. A template writes back every key it was read with.
class VLTemplate : public VLPropertyListKeeping<VLLibraryObject>
{
public:
    enum TemplateType : qint32 {
        FeedTemplateType = 0,
        CustomTemplateType = 1,
        StandardTemplateType = 2,
        DefaultTemplateType = 3,
    };

    // A new template made from the "VLDefaultTemplate" entry of the "ItemTemplates" resource.
    static std::shared_ptr<VLTemplate> defaultTemplate();
    // New templates made from the "VLStandardTemplates" entries of the resource, in its order.
    static QList<std::shared_ptr<VLTemplate>> standardTemplates();

    const QString &name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }
    const QString &descriptionText() const { return m_descriptionText; }
    void setDescriptionText(const QString &descriptionText) { m_descriptionText = descriptionText; }
    // The built-in identity ("VLSparkleTemplate"); none for the user's own templates.
    const QString &identifier() const { return m_identifier; }
    void setIdentifier(const QString &identifier) { m_identifier = identifier; }
    qint32 templateType() const { return m_templateType; }
    void setTemplateType(qint32 templateType) { m_templateType = templateType; }
    qint64 version() const { return m_version; }
    void setVersion(qint64 version) { m_version = version; }
    // The library version from which a built-in template exists; 0 for others.
    qint64 introductionVersion() const { return m_introductionVersion; }
    void setIntroductionVersion(qint64 version) { m_introductionVersion = version; }

protected:
    VLTemplate() = default;

    const VLPropertyKeyTable &propertyKeys() const override;

private:
    friend class VLLibraryObject;

    QString m_name;
    QString m_descriptionText;
    QString m_identifier;
    qint32 m_templateType = FeedTemplateType;
    qint64 m_version = 0;
    qint64 m_introductionVersion = 0;
};
