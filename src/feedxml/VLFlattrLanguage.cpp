/*
 * Looks languages up in one list shared by all callers, so the same identifier yields the same
 * object and comparing pointers works.
 */
#include "VLFlattrLanguage.h"

const QList<std::shared_ptr<const VLFlattrLanguage>> &VLFlattrLanguage::allLanguages()
{
    static const QList<std::shared_ptr<const VLFlattrLanguage>> languages =
        choicesOfResource<VLFlattrLanguage>(QStringLiteral("FlattrLanguages"));
    return languages;
}

std::shared_ptr<const VLFlattrLanguage> VLFlattrLanguage::languageWithIdentifier(const QString &identifier)
{
    return choiceWithIdentifier(allLanguages(), identifier);
}
