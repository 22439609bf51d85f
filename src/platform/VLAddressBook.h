#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The people the name and e-mail fields complete from. The desktop keeps no shared address book, so the book
// holds the user's own card: the account's full name and $EMAIL.
class VLAddressBook
{
public:
    struct Card
    {
        QString firstName;
        QString lastName;
        QStringList emailAddresses;
    };
    using CardSource = std::function<QList<Card>()>;

    // The book of the user's own card, read when asked.
    static VLAddressBook &sharedAddressBook();

    explicit VLAddressBook(CardSource source);

    // A card from a passwd GECOS entry (its first comma-separated field is the full name: the first word the
    // first name, the rest the last name) and an e-mail address, kept only when it looks like one.
    static Card cardWithAccountDetails(const QString &gecos, const QString &email);
    // The card of the account running the program.
    static Card userCard();

    // The user's own card, the book's first; none in an empty book.
    std::optional<Card> me() const;

    // "First Last" of every card with both names whose first name begins with the text, ignoring case; none
    // for an empty text.
    QStringList namesMatchingPartialString(const QString &partialString) const;
    // Every address of each card one of whose addresses begins with the text, ignoring case; none for an
    // empty text.
    QStringList emailAddressesMatchingPartialString(const QString &partialString) const;

private:
    CardSource m_source;
};
