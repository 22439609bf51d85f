/*
 * Checks how an address book completes names and e-mail addresses from the first letters typed.
 * Most of the books hold one card made from an account's comma-separated details and an address;
 * the last test reads the user's own card. Input that gives no usable name or address must lead to
 * no matches.
 */
#include "platform/VLAddressBook.h"

#include <gtest/gtest.h>

namespace {

VLAddressBook bookWithAccount(const QString &gecos, const QString &email)
{
    // The strings are captured by value because the book can ask for its cards after this function
    // has returned.
    return VLAddressBook([=] { return QList<VLAddressBook::Card>{VLAddressBook::cardWithAccountDetails(gecos, email)}; });
}

} // namespace

TEST(VLAddressBookTests, NamesMatchTheFirstNameIgnoringCaseOnlyForCardsWithBothNames)
{
    const VLAddressBook book = bookWithAccount(QStringLiteral("Jane Doe,,,"), QStringLiteral("jane@example.org"));
    EXPECT_EQ(book.namesMatchingPartialString(QStringLiteral("ja")), QStringList{QStringLiteral("Jane Doe")});
    EXPECT_EQ(book.namesMatchingPartialString(QStringLiteral("JA")), QStringList{QStringLiteral("Jane Doe")});
    // "Do" begins only the last name, which isn't searched, and an empty string matches nothing
    // rather than everything.
    EXPECT_TRUE(book.namesMatchingPartialString(QStringLiteral("Do")).isEmpty());
    EXPECT_TRUE(book.namesMatchingPartialString(QString()).isEmpty());

    const VLAddressBook oneWord = bookWithAccount(QStringLiteral("Jane"), QString());
    EXPECT_TRUE(oneWord.namesMatchingPartialString(QStringLiteral("Ja")).isEmpty());
    // Everything after the first word is the last name.
    const VLAddressBook longName = bookWithAccount(QStringLiteral("  Mary  Ann van Dyke , Room 4"), QString());
    // The text is cut at the first comma and its runs of spaces become single ones, leaving "Mary"
    // and "Ann van Dyke".
    EXPECT_EQ(longName.namesMatchingPartialString(QStringLiteral("m")), QStringList{QStringLiteral("Mary Ann van Dyke")});
}

TEST(VLAddressBookTests, AddressesMatchTheirPrefixIgnoringCase)
{
    const VLAddressBook book = bookWithAccount(QStringLiteral("Jane Doe,,,"), QStringLiteral(" Jane.Doe@example.org "));
    EXPECT_EQ(book.emailAddressesMatchingPartialString(QStringLiteral("jane.d")),
              QStringList{QStringLiteral("Jane.Doe@example.org")});
    // "doe" occurs inside the address but not at its start.
    EXPECT_TRUE(book.emailAddressesMatchingPartialString(QStringLiteral("doe")).isEmpty());
    EXPECT_TRUE(book.emailAddressesMatchingPartialString(QString()).isEmpty());
}

TEST(VLAddressBookTests, OddAccountDetailsGiveAnEmptyCardQuietly)
{
    struct Case
    {
        const char *gecos;
        const char *email;
    };
    for (const Case &odd : {Case{"", ""}, Case{",,,", "jane"}, Case{" , ,", "@example.org"}, Case{"", "a b@c"},
                            Case{"", "jane@"}}) {
        const VLAddressBook book = bookWithAccount(QString::fromUtf8(odd.gecos), QString::fromUtf8(odd.email));
        // These are the characters the odd inputs begin with, so a name or address wrongly
        // accepted would turn up as a match.
        for (const char *partial : {"a", "j", "@", " "}) {
            EXPECT_TRUE(book.namesMatchingPartialString(QString::fromUtf8(partial)).isEmpty()) << odd.gecos;
            EXPECT_TRUE(book.emailAddressesMatchingPartialString(QString::fromUtf8(partial)).isEmpty()) << odd.email;
        }
    }
}

TEST(VLAddressBookTests, TheUserCardComesFromTheAccountAndTheEnvironment)
{
    qputenv("EMAIL", "someone@example.org");
    const VLAddressBook::Card card = VLAddressBook::userCard();
    qunsetenv("EMAIL");
    EXPECT_EQ(card.emailAddresses, QStringList{QStringLiteral("someone@example.org")});
    // The variable is gone by now, so an empty list shows that it is read anew for each card.
    EXPECT_TRUE(VLAddressBook::userCard().emailAddresses.isEmpty());
}
