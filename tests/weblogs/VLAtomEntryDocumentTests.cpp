/*
 * Checks the writing, merging and reading of Atom entries and feeds on byte strings held in the
 * tests, without a network. Written entries are compared character by character and new ones also
 * go through xmllint, while the reading tests look at the VLWeblogEntry or VLWeblog that was
 * filled. Table rows share one loop per test, and SCOPED_TRACE names the row that failed. The feed
 * test runs its steps on a single weblog, so each step there depends on what the one before left
 * behind.
 */
#include "weblogs/VLAtomEntryDocument.h"
#include "weblogs/VLWeblog.h"

#include "VLScopedTimeZone.h"
#include "VLTestSupport.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// Relative links in an entry are resolved against this address. The trailing slash matters: "1"
// becomes /atom/1, whereas without the slash it would become /1.
const QUrl FeedAddress(QStringLiteral("https://blog.example.com/atom/"));

std::shared_ptr<VLWeblog> weblogWithSoftware(qint64 software)
{
    const auto weblog = VLWeblog::weblog();
    weblog->setWeblogSoftware(software);
    return weblog;
}

// The text holds the characters that are hard to write: a bare "&" in the title, which needs
// escaping, and "]]>" in the body, which would end a CDATA section early.
VLWeblogEntry samplePost()
{
    VLWeblogEntry post;
    post.title = QStringLiteral("Tom & Jerry");
    post.publicationDate = QDateTime(QDate(2009, 5, 4), QTime(8, 30), Qt::UTC);
    post.descriptionText = QStringLiteral("<p>Cats &amp; mice</p> & ]]> end");
    post.categories = {QStringLiteral("a"), QStringLiteral("b")};
    return post;
}

// Returns an empty string when xmllint accepts the data. The file is closed before xmllint is run
// on its path, so that buffered bytes have reached it. The open is checked with EXPECT because an
// ASSERT cannot be used in a function that returns a value.
QString xmllintComplaintOfData(const QByteArray &data)
{
    const QString path = VLTest::makeTemporaryFolder() + QStringLiteral("/entry.xml");
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(data);
    file.close();
    return VLTest::xmllintComplaint(path);
}

// Keeps the order of entries(), which the feed test relies on to see that posts are reversed.
QStringList entryTitles(const VLWeblog &weblog)
{
    QStringList titles;
    for (const VLWeblogEntryPointer &entry : weblog.entries())
        titles.append(entry->title);
    return titles;
}

// Repeated names are kept, so a test can tell whether the reader removed duplicates.
QStringList categoryNames(const VLWeblog &weblog)
{
    QStringList names;
    for (const QVariantMap &category : weblog.categories())
        names.append(category.value(QStringLiteral("categoryName")).toString());
    return names;
}

// What samplePost() must turn into. Its 08:30 UTC is 10:30 with +02:00 in Berlin's summer time.
// The "]]>" in the body is split over two CDATA sections: the first ends after "]]" and the second
// starts with ">", so neither contains the full end mark.
const char *const NewEntryPrefix =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<entry xmlns=\"http://www.w3.org/2005/Atom\"><title>Tom &amp; Jerry</title>"
    "<created>2009-05-04T10:30:00.000+02:00</created><content type=\"html\">"
    "<![CDATA[<p>Cats &amp; mice</p> & ]]]]><![CDATA[> end]]></content>";

} // namespace

TEST(VLAtomEntryDocument, NewEntriesAreWrittenExactlyAndWellFormed)
{
    // The created date is written with the local offset, so the zone is fixed to make the expected
    // text the same on every machine.
    const VLScopedTimeZone zone("Europe/Berlin");
    struct Case
    {
        const char *name;
        qint64 software;
        bool enclosure;
        const char *rest;
    };
    // The rows differ in the weblog software as well as in the enclosure: Blogger's categories
    // carry a scheme attribute, those of the generic weblog have a term alone.
    const Case cases[] = {
        {"Blogger with enclosure", VLWeblog::BloggerSoftware, true,
         "<category term=\"a\" scheme=\"https://www.blogger.com/atom/ns#\"/>"
         "<category term=\"b\" scheme=\"https://www.blogger.com/atom/ns#\"/>"
         "<link rel=\"enclosure\" href=\"https://media.example.com/ep%201.mp3\" type=\"audio/mpeg\" "
         "length=\"123456789012\"/></entry>\n"},
        {"other weblog without enclosure", VLWeblog::GenericAtomSoftware, false,
         "<category term=\"a\"/><category term=\"b\"/></entry>\n"},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        VLWeblogEntry post = samplePost();
        if (test.enclosure) {
            // The space in the address must come out as %20 in the href.
            post.enclosureURL = QUrl(QStringLiteral("https://media.example.com/ep 1.mp3"));
            post.enclosureType = QStringLiteral("audio/mpeg");
            // This length does not fit in 32 bits, so a narrower integer on the way to the length
            // attribute would change the output.
            post.enclosureLength = 123456789012;
        }
        // The temporary weblog lives until the end of this statement, so the reference passed to
        // newEntryData() stays valid during the call.
        const QByteArray data = VLAtomEntryDocument::newEntryData(post, *weblogWithSoftware(test.software));
        EXPECT_EQ(QString::fromUtf8(data), QString::fromUtf8(NewEntryPrefix) + QString::fromUtf8(test.rest));
        EXPECT_EQ(xmllintComplaintOfData(data), QString());
    }
}

TEST(VLAtomEntryDocument, AMergeKeepsWhatWasFetchedAndRebuildsContentCategoriesAndEnclosure)
{
    // Content, category and enclosure stand between elements that must survive, such as the edit
    // link and the app:control from another namespace. The expected result shows the old three
    // removed and their replacements appended after everything that was kept.
    const QByteArray fetched =
        "<entry xmlns=\"http://www.w3.org/2005/Atom\"><id>tag:x,2024:1</id><title>Old</title>"
        "<published>2024-05-17T10:30:00Z</published><updated>2024-05-18T10:30:00Z</updated>"
        "<content type=\"html\">old</content><category term=\"old\"/>"
        "<link rel=\"edit\" href=\"https://blog.example.com/atom/1\"/>"
        "<link rel=\"enclosure\" href=\"https://media.example.com/old.mp3\" type=\"audio/mpeg\" "
        "length=\"1\"/>"
        "<link rel=\"alternate\" type=\"text/html\" href=\"https://blog.example.com/1.html\"/>"
        "<app:control "
        "xmlns:app=\"http://www.w3.org/2007/app\"><app:draft>no</app:draft></app:control></entry>";
    struct Case
    {
        const char *name;
        bool enclosure;
        const char *tail;
    };
    // The second row proves that the old enclosure goes away even when the post brings none to
    // take its place.
    const Case cases[] = {
        {"with enclosure", true,
         "<content type=\"html\"><![CDATA[<b>new</b>]]></content><category term=\"n\"/>"
         "<link rel=\"enclosure\" href=\"https://media.example.com/new.mp3\" type=\"audio/mp4\" "
         "length=\"7\"/>"
         "</entry>\n"},
        {"without enclosure", false,
         "<content type=\"html\"><![CDATA[<b>new</b>]]></content>"
         "<category term=\"n\"/></entry>\n"},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        VLWeblogEntry post;
        post.title = QStringLiteral("New & improved");
        post.descriptionText = QStringLiteral("<b>new</b>");
        post.categories = {QStringLiteral("n")};
        // Deliberately different from the fetched published date, so that it shows which of the
        // two wins.
        post.publicationDate = QDateTime(QDate(2030, 1, 1), QTime(0, 0), Qt::UTC);
        if (test.enclosure) {
            post.enclosureURL = QUrl(QStringLiteral("https://media.example.com/new.mp3"));
            post.enclosureType = QStringLiteral("audio/mp4");
            post.enclosureLength = 7;
        }
        VLError error;
        // The post is passed to be changed: besides returning the bytes, the merge fills in the
        // ID, date, edit address and original XML checked below.
        const std::optional<QByteArray> merged = VLAtomEntryDocument::mergedEntryData(
            fetched, FeedAddress, post, *weblogWithSoftware(VLWeblog::GenericAtomSoftware), &error);
        ASSERT_TRUE(merged) << error.toString().toStdString();
        // The title is replaced in its old position, while published and updated keep the fetched
        // text.
        EXPECT_EQ(QString::fromUtf8(*merged),
                  QStringLiteral(
                      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<entry "
                      "xmlns=\"http://www.w3.org/2005/Atom\"><id>tag:x,2024:1</id>"
                      "<title>New &amp; improved</title><published>2024-05-17T10:30:00Z</published>"
                      "<updated>2024-05-18T10:30:00Z</updated>"
                      "<link rel=\"edit\" href=\"https://blog.example.com/atom/1\"/>"
                      "<link rel=\"alternate\" type=\"text/html\" href=\"https://blog.example.com/1.html\"/>"
                      "<app:control xmlns:app=\"http://www.w3.org/2007/app\"><app:draft>no</app:draft>"
                      "</app:control>") +
                      QString::fromUtf8(test.tail))
            << merged->toStdString();
        // The post now describes what is sent.
        EXPECT_EQ(post.postID, QStringLiteral("tag:x,2024:1"));
        // The fetched date has replaced the post's own date of 2030, in line with the published
        // element that is sent.
        EXPECT_EQ(post.publicationDate, QDateTime(QDate(2024, 5, 17), QTime(10, 30), Qt::UTC));
        EXPECT_EQ(post.editURL, QUrl(QStringLiteral("https://blog.example.com/atom/1")));
        EXPECT_TRUE(post.originalXMLString.startsWith(QStringLiteral("<entry")));
    }

    {
        SCOPED_TRACE("Atom bound to a prefix");
        VLWeblogEntry post = samplePost();
        const std::optional<QByteArray> merged = VLAtomEntryDocument::mergedEntryData(
            "<a:entry xmlns:a=\"http://www.w3.org/2005/Atom\"><a:id>1</a:id><a:title>Old</a:title></a:entry>",
            FeedAddress, post, *weblogWithSoftware(VLWeblog::GenericAtomSoftware), nullptr);
        ASSERT_TRUE(merged);
        const std::optional<VLXMLDocument> sent = VLXMLDocument::documentWithData(*merged, nullptr);
        ASSERT_TRUE(sent);
        const VLXMLElement root = sent->rootElement();
        EXPECT_EQ(root.namespaceURI(), VLAtomEntryDocument::AtomNamespace);
        // The source declares Atom for the prefix "a" and sets no default namespace, so an added
        // element written without a prefix or declaration would be in no namespace. The loop
        // covers the added content and categories as well as the elements that were there.
        for (const VLXMLElement &child : root.childElements()) {
            EXPECT_EQ(child.namespaceURI(), VLAtomEntryDocument::AtomNamespace) << child.name().toStdString();
        }
        EXPECT_EQ(root.firstChildWithLocalName(QStringLiteral("title"), VLAtomEntryDocument::AtomNamespace)
                      .stringValue(),
                  post.title);
    }

    // The unclosed element cannot be parsed. The merge must then return nothing, report the XML
    // error and leave the post's title as it was.
    VLWeblogEntry untouched = samplePost();
    VLError error;
    EXPECT_FALSE(VLAtomEntryDocument::mergedEntryData(
        "<entry>", FeedAddress, untouched, *weblogWithSoftware(VLWeblog::GenericAtomSoftware), &error));
    EXPECT_EQ(error.domain(), VLXMLDocument::ErrorDomain);
    EXPECT_EQ(untouched.title, samplePost().title);
}

TEST(VLAtomEntryDocument, EntriesAreReadByTheirLinksContentAndDates)
{
    // A null description stands for a post that gets no text. linkBefore is what the record holds
    // before reading, and link is what it must hold afterwards.
    struct Case
    {
        const char *name;
        const char *children;
        QUrl linkBefore;
        const char *description;
        QUrl editURL;
        QUrl link;
    };
    const QUrl known(QStringLiteral("https://known.example.com/"));
    const QUrl edit(QStringLiteral("https://blog.example.com/atom/1"));
    const QUrl page(QStringLiteral("https://blog.example.com/1.html"));
    // The link rows fix these rules: an alternate link counts with a type but not without one, a
    // link without rel counts as the page, and a link the record already has is not overwritten.
    // In the relative row, "1" resolves against FeedAddress to the same address as the absolute
    // edit link.
    const Case cases[] = {
        {"xhtml content after html",
         "<content type=\"html\">html</content><content type=\"xhtml\">xhtml</content>",
         {},
         "xhtml",
         {},
         {}},
        {"no content", "<title>t</title>", {}, nullptr, {}, {}},
        {"first link edit into a record with a link",
         "<link rel=\"edit\" href=\"https://blog.example.com/atom/1\"/><link "
         "href=\"https://other.example.com/\"/>",
         known, nullptr, edit, known},
        {"alternate without type sets nothing",
         "<link rel=\"alternate\" href=\"https://blog.example.com/1.html\"/>",
         {},
         nullptr,
         {},
         {}},
        {"a link without rel, a relative edit link",
         "<link href=\"https://blog.example.com/1.html\"/><link rel=\"edit\" href=\"1\"/>",
         {},
         nullptr,
         QUrl(QStringLiteral("https://blog.example.com/atom/1")),
         page},
        {"a link of another scheme is ignored",
         "<link rel=\"edit\" href=\"javascript:alert(1)\"/>",
         {},
         nullptr,
         {},
         {}},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        const QByteArray data = QByteArray("<entry xmlns=\"http://www.w3.org/2005/Atom\"><id>p1</id>"
                                           "<published>2024-05-17T10:30:00+02:00</published>") +
                                test.children + "</entry>";
        const std::optional<VLXMLDocument> document = VLAtomEntryDocument::documentWithData(data, nullptr);
        ASSERT_TRUE(document);
        VLWeblogEntry post;
        post.link = test.linkBefore;
        // Neither categories nor an enclosure appear in the entry being read. These values are set
        // beforehand to show that readEntry() leaves such fields alone instead of clearing them.
        post.categories = {QStringLiteral("kept")};
        post.enclosureLength = 5;
        VLAtomEntryDocument::readEntry(post, document->rootElement(), FeedAddress);
        EXPECT_EQ(post.postID, QStringLiteral("p1"));
        EXPECT_EQ(post.itemGUID, QStringLiteral("p1"));
        // The entry says 10:30 at +02:00, which is the same instant as 08:30 UTC.
        EXPECT_EQ(post.publicationDate, QDateTime(QDate(2024, 5, 17), QTime(8, 30), Qt::UTC));
        EXPECT_EQ(post.descriptionText, test.description ? QString::fromUtf8(test.description) : QString());
        EXPECT_EQ(post.editURL, test.editURL);
        EXPECT_EQ(post.link, test.link);
        EXPECT_EQ(post.categories, QStringList{QStringLiteral("kept")});
        EXPECT_EQ(post.enclosureLength, 5);
    }
}

TEST(VLAtomEntryDocument, FeedsReplaceThePostsAndCategoriesOnlyOnceTheyParse)
{
    // One weblog is used to the end of the test, because the failing documents further down must
    // be shown to leave earlier results in place.
    const auto weblog = weblogWithSoftware(VLWeblog::GenericAtomSoftware);
    // Atom bound to a prefix reads like the default namespace.
    const QByteArray feed = "<a:feed xmlns:a=\"http://www.w3.org/2005/Atom\">"
                            "<a:entry><a:id>1</a:id><a:title>A</a:title><a:category term=\"x\"/></a:entry>"
                            "<a:entry><a:id>2</a:id><a:title>B</a:title><a:category term=\"y\"/></a:entry>"
                            "<a:entry><a:id>3</a:id><a:title>C</a:title><a:category term=\"x\"/>"
                            "<a:category scheme=\"no term\"/></a:entry></a:feed>";
    // The feed lists A, B, C and the weblog ends up with C, B, A.
    ASSERT_TRUE(VLAtomEntryDocument::readRecentPosts(feed, FeedAddress, *weblog, nullptr));
    EXPECT_EQ(entryTitles(*weblog),
              (QStringList{QStringLiteral("C"), QStringLiteral("B"), QStringLiteral("A")}));
    // Taken from the entries of a feed, categories are listed once each: the terms x, y, x give x,
    // y, and the element without a term is skipped.
    ASSERT_TRUE(VLAtomEntryDocument::readCategoriesFromFeed(feed, *weblog, nullptr));
    EXPECT_EQ(categoryNames(*weblog), (QStringList{QStringLiteral("x"), QStringLiteral("y")}));

    // A categories document is treated differently from a feed: its repeated x stays, giving x, y,
    // x, while the element without a term is still skipped.
    ASSERT_TRUE(VLAtomEntryDocument::readCategories(
        "<app:categories xmlns:app=\"http://www.w3.org/2007/app\" xmlns=\"http://www.w3.org/2005/Atom\">"
        "<category term=\"x\"/><category term=\"y\"/><category/><category term=\"x\"/></app:categories>",
        *weblog, nullptr));
    EXPECT_EQ(categoryNames(*weblog),
              (QStringList{QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("x")}));

    // Two entries with the same ID leave one post, the later one. The three posts read before are
    // gone too, so a feed replaces the list and does not add to it.
    ASSERT_TRUE(VLAtomEntryDocument::readRecentPosts(
        "<feed xmlns=\"http://www.w3.org/2005/Atom\"><entry><id>9</id><title>First</title></entry>"
        "<entry><id>9</id><title>Later</title></entry></feed>",
        FeedAddress, *weblog, nullptr));
    EXPECT_EQ(entryTitles(*weblog), QStringList{QStringLiteral("Later")});

    // The second document nests entities so that each level is ten times the last: a is 10
    // characters, f is 1,000,000, and the title would grow to 10,000,000. It also ends in an
    // unfinished tag, so it must fail to parse in either case.
    const QByteArray badDocuments[] = {
        "not XML at all",
        "<!DOCTYPE feed [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
        "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\"><!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">"
        "<!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\"><!ENTITY f \"&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;\">]>"
        "<feed><entry><id>1</id><title>&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;</title></entry></feed><broken",
        "<feed><entry><id>1</id></entry>",
    };
    for (const QByteArray &bad : badDocuments) {
        VLError error;
        EXPECT_FALSE(VLAtomEntryDocument::readRecentPosts(bad, FeedAddress, *weblog, &error));
        EXPECT_FALSE(VLAtomEntryDocument::readCategories(bad, *weblog, nullptr));
        EXPECT_EQ(error.domain(), VLXMLDocument::ErrorDomain);
    }
    // Later is still the one post and the three categories x, y, x remain, so none of the failed
    // reads emptied the weblog first.
    EXPECT_EQ(entryTitles(*weblog), QStringList{QStringLiteral("Later")});
    EXPECT_EQ(categoryNames(*weblog).size(), 3);

    // An external entity is never read.
    ASSERT_TRUE(VLAtomEntryDocument::readRecentPosts(
        "<!DOCTYPE feed [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><feed><entry><id>1</id><title>&x;</title>"
        "</entry></feed>",
        FeedAddress, *weblog, nullptr));
    // Asserted rather than expected, since first() must not be called on an empty list.
    ASSERT_EQ(weblog->countOfEntries(), 1);
    EXPECT_FALSE(weblog->entries().first()->title.contains(QStringLiteral("root:")));
}
