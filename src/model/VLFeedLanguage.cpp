/*
 * Keeps one process-wide list of shared language objects behind a mutex. The first request fills
 * it: resource entries come first, then the system codes the resource lacks, and the whole is
 * sorted by name. Lookups by code search that list and extend it for unknown codes, so equal codes
 * lead to the same object until the list is rebuilt. The default language is looked up from the
 * user default first, with the resource's choice as fallback.
 */
#include "VLFeedLanguage.h"

#include "model/VLApplicationResources.h"
#include "model/VLStringText.h"
#include "platform/VLLog.h"
#include "platform/VLUserDefaults.h"

#include <QCoreApplication>
#include <QLocale>

#include <algorithm>
#include <mutex>

const QString VLFeedLanguage::DefaultLanguageCodeKey = QStringLiteral("VLDefaultLanguageCode");

namespace {

const QString LanguageCodesResource = QStringLiteral("LanguageCodes");
const QString AllKey = QStringLiteral("All");
const QString DefaultKey = QStringLiteral("Default");

struct LanguageList
{
    // Guards the other fields. It is not recursive, so no function may call another that locks
    // while holding it.
    std::mutex mutex;
    bool loaded = false;
    QList<std::shared_ptr<VLFeedLanguage>> languages;
    std::shared_ptr<VLFeedLanguage> defaultLanguage;
};

LanguageList &languageList()
{
    static LanguageList list;
    return list;
}

// Builds the list into the state; the caller holds its lock.
void loadLanguagesLocked(LanguageList &list)
{
    VLError error;
    const QVariantMap resource =
        VLApplicationResources::propertyListResource(LanguageCodesResource, &error).toMap();
    if (resource.isEmpty())
        VLLog::log("Couldn't read the language list: %@", error);
    const QVariantMap all = resource.value(AllKey).toMap();
    const QString defaultCode = resource.value(DefaultKey).toString();

    // Set even when the resource could not be read: the system codes still fill the list, and only
    // an explicit loadLanguages() tries the resource again.
    list.loaded = true;
    list.languages.clear();
    list.defaultLanguage.reset();
    const auto append = [&list, &defaultCode](const QString &code, const QString &name) {
        auto language = std::make_shared<VLFeedLanguage>(code, name);
        list.languages.append(language);
        // Matched exactly, letter case included, and against system codes as well as resource
        // entries.
        if (code == defaultCode)
            list.defaultLanguage = language;
    };

    for (auto it = all.cbegin(); it != all.cend(); ++it) {
        const QByteArray englishName = it.value().toString().toUtf8();
        // The English name is the lookup key for the translation and is also what comes back when
        // there is none.
        append(it.key(), QCoreApplication::translate("LanguageCodes", englishName.constData()));
    }

    // The system's two-letter codes that the resource does not list, so that every common language can be
    // chosen. Qt names languages in English only.
    for (int value = QLocale::AnyLanguage + 1; value <= QLocale::LastLanguage; ++value) {
        const auto language = static_cast<QLocale::Language>(value);
        const QString code = QLocale::languageToCode(language, QLocale::ISO639Part1);
        // A language without a two-letter code yields an empty string and is skipped.
        if (code.size() != 2 || all.contains(code))
            continue;
        const QString name = QLocale::languageToString(language);
        if (!name.isEmpty())
            append(code, name);
    }

    std::stable_sort(list.languages.begin(), list.languages.end(),
                     [](const auto &left, const auto &right) { return left->name() < right->name(); });
}

} // namespace

VLFeedLanguage::VLFeedLanguage(const QString &code, const QString &name) : m_code(code), m_name(name) {}

void VLFeedLanguage::loadLanguages()
{
    LanguageList &list = languageList();
    const std::lock_guard lock(list.mutex);
    loadLanguagesLocked(list);
}

QList<std::shared_ptr<VLFeedLanguage>> VLFeedLanguage::allLanguages()
{
    LanguageList &list = languageList();
    const std::lock_guard lock(list.mutex);
    if (!list.loaded)
        loadLanguagesLocked(list);
    // The caller gets its own copy of the list, so later appends don't disturb its iteration; the
    // language objects are shared.
    return list.languages;
}

std::shared_ptr<VLFeedLanguage> VLFeedLanguage::languageWithCode(const QString &code)
{
    if (code.isEmpty())
        return nullptr;
    LanguageList &list = languageList();
    const std::lock_guard lock(list.mutex);
    if (!list.loaded)
        loadLanguagesLocked(list);
    for (const auto &language : std::as_const(list.languages)) {
        if (VLString::isCaseInsensitiveEqualToString(language->code(), code))
            return language;
    }
    // Still under the lock of the search, so two threads asking for one unknown code get one
    // object. After "x-foo" is added, "X-FOO" finds it.
    auto language = std::make_shared<VLFeedLanguage>(code, code);
    list.languages.append(language);
    return language;
}

std::shared_ptr<VLFeedLanguage> VLFeedLanguage::defaultLanguage()
{
    // Called before the lock below is taken, since it takes the same mutex. An unset default gives
    // an empty code, hence none.
    if (auto language =
            languageWithCode(VLUserDefaults::standardUserDefaults().stringForKey(DefaultLanguageCodeKey)))
        return language;
    LanguageList &list = languageList();
    const std::lock_guard lock(list.mutex);
    // Loaded once only: loading again would drop the languages made for codes the list lacked.
    if (!list.loaded)
        loadLanguagesLocked(list);
    return list.defaultLanguage;
}
