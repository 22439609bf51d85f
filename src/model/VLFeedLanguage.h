#pragma once

#include <QList>
#include <QString>

#include <memory>

// A language a channel can be written in. The objects are shared: every feed in English holds the same
// English object, taken from the process-wide list that the "LanguageCodes" resource and the system's
// two-letter ISO 639 codes fill on first use.
class VLFeedLanguage
{
public:
    // The user default naming the code of the language new feeds get.
    static const QString DefaultLanguageCodeKey;

    VLFeedLanguage(const QString &code, const QString &name);
    VLFeedLanguage(const VLFeedLanguage &) = delete;
    VLFeedLanguage &operator=(const VLFeedLanguage &) = delete;

    // Written in the channel's "language" element.
    const QString &code() const { return m_code; }
    // Shown to the user.
    const QString &name() const { return m_name; }
    QString description() const { return m_name; }

    // (Re)builds the list, sorted by name, and the resource's default language.
    static void loadLanguages();
    // Loaded first when needed.
    static QList<std::shared_ptr<VLFeedLanguage>> allLanguages();
    // The listed language whose code matches ignoring letter case; for a code the list lacks, a new
    // language named by the code, appended to the list, so that a feed keeps a code we do not know.
    // None for an empty code.
    static std::shared_ptr<VLFeedLanguage> languageWithCode(const QString &code);
    // The language of the user default when it names one, else the resource's default; may be none when
    // the resource names no usable default.
    static std::shared_ptr<VLFeedLanguage> defaultLanguage();

private:
    QString m_code;
    QString m_name;
};
