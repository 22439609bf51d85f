#pragma once

#include <QList>
#include <QString>

#include <memory>

// One fixed choice of a Flattr payment link's value: the code written into the link, its English name and
// the name shown. Lists answer shared objects, so two choices are equal only when they are the same object.
class VLFlattrChoice
{
public:
    VLFlattrChoice(QString identifier, QString text, QString localizedText);
    virtual ~VLFlattrChoice() = default;

    const QString &identifier() const { return m_identifier; }
    const QString &text() const { return m_text; }
    const QString &localizedText() const { return m_localizedText; }

protected:
    // The entries of the property-list resource (an array of {"identifier", "text"}) in resource order,
    // each text translated in the context of the resource's name; empty when the resource is missing.
    template <typename T> static QList<std::shared_ptr<const T>> choicesOfResource(const QString &resource)
    {
        QList<std::shared_ptr<const T>> choices;
        for (const Entry &entry : entriesOfResource(resource))
            choices.append(std::make_shared<const T>(entry.identifier, entry.text, entry.localizedText));
        return choices;
    }
    // The last choice with the identifier (compared case-sensitively); none when there is none.
    template <typename T>
    static std::shared_ptr<const T> choiceWithIdentifier(const QList<std::shared_ptr<const T>> &choices,
                                                         const QString &identifier)
    {
        for (auto choice = choices.crbegin(); choice != choices.crend(); ++choice) {
            if ((*choice)->identifier() == identifier)
                return *choice;
        }
        return nullptr;
    }

private:
    struct Entry
    {
        QString identifier;
        QString text;
        QString localizedText;
    };
    static QList<Entry> entriesOfResource(const QString &resource);

    QString m_identifier;
    QString m_text;
    QString m_localizedText;
};
