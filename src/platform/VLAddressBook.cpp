/*
 * Answers name and e-mail completion from a list of cards. The cards come from a function that is
 * called anew for every query, so nothing is cached and the source can be swapped by passing
 * another one. The shared book's source builds a single card from the account's passwd entry and
 * the environment.
 */
#include "VLAddressBook.h"

#include <QRegularExpression>

#include <algorithm>

#include <pwd.h>
#include <unistd.h>

#include <vector>

VLAddressBook &VLAddressBook::sharedAddressBook()
{
    static VLAddressBook book([] { return QList<Card>{userCard()}; });
    return book;
}

VLAddressBook::VLAddressBook(CardSource source)
    : m_source(std::move(source))
{
}

VLAddressBook::Card VLAddressBook::cardWithAccountDetails(const QString &gecos, const QString &email)
{
    Card card;
    // "First Middle Last,Room 4" gives first name "First" and last name "Middle Last".
    // simplified() reduces runs of blanks to one space, so the last name never starts with a
    // blank.
    const QString fullName = gecos.section(QLatin1Char(','), 0, 0).simplified();
    const qsizetype firstSpace = fullName.indexOf(QLatin1Char(' '));
    card.firstName = firstSpace < 0 ? fullName : fullName.left(firstSpace);
    card.lastName = firstSpace < 0 ? QString() : fullName.mid(firstSpace + 1);
    // Something before and after one "@", without blanks: anything else in $EMAIL is not an address.
    static const QRegularExpression addressPattern(QStringLiteral("^[^@\\s]+@[^@\\s]+$"));
    // Blanks around the address are forgiven, those inside are not: "a@b" passes, while "a@b@c"
    // and "a b@c" leave the list empty.
    const QString address = email.trimmed();
    if (addressPattern.match(address).hasMatch())
        card.emailAddresses.append(address);
    return card;
}

VLAddressBook::Card VLAddressBook::userCard()
{
    QString gecos;
    long bufferSize = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf() answers -1 when the system names no limit, hence the fixed size.
    std::vector<char> buffer(bufferSize > 0 ? size_t(bufferSize) : 16384);
    passwd entry{};
    passwd *result = nullptr;
    // A missing entry is reported as success with a null result, so both are tested. The text lies
    // in the buffer and is copied while that still exists. If the lookup fails, the card has empty
    // names but can still carry an address.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &result) == 0 && result && result->pw_gecos)
        gecos = QString::fromLocal8Bit(result->pw_gecos);
    return cardWithAccountDetails(gecos, qEnvironmentVariable("EMAIL"));
}

std::optional<VLAddressBook::Card> VLAddressBook::me() const
{
    const QList<Card> cards = m_source();
    if (cards.isEmpty())
        return std::nullopt;
    return cards.first();
}

QStringList VLAddressBook::namesMatchingPartialString(const QString &partialString) const
{
    QStringList names;
    // Every string starts with the empty string, so without this test an empty field would be
    // offered all full names.
    if (partialString.isEmpty())
        return names;
    for (const Card &card : m_source()) {
        if (card.firstName.startsWith(partialString, Qt::CaseInsensitive) && !card.lastName.isEmpty())
            names.append(card.firstName + QLatin1Char(' ') + card.lastName);
    }
    return names;
}

QStringList VLAddressBook::emailAddressesMatchingPartialString(const QString &partialString) const
{
    QStringList addresses;
    if (partialString.isEmpty())
        return addresses;
    for (const Card &card : m_source()) {
        const bool matches = std::any_of(card.emailAddresses.cbegin(), card.emailAddresses.cend(),
                                         [&](const QString &address) {
                                             return address.startsWith(partialString, Qt::CaseInsensitive);
                                         });
        // Adds the card's whole list, so addresses that do not match themselves are offered too.
        if (matches)
            addresses.append(card.emailAddresses);
    }
    return addresses;
}
