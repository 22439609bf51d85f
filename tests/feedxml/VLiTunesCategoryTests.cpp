// The known podcast categories, chosen copies and their edits, and the channel's reading of category
// elements with the renames of retired categories.

#include "VLTestSupport.h"
#include "VLiTunesElements.h"

#include "feedxml/VLiTunesCategory.h"
#include "feedxml/VLiTunesChannelAttributes.h"
#include "model/VLLibraryManager.h"
#include "platform/VLUndoManager.h"

#include <QCollator>

#include <gtest/gtest.h>

namespace {

// The chosen categories as "Category>Sub,Sub; Category>".
std::string chosenText(const VLiTunesChannelAttributes &attributes)
{
    // A category without subcategories still gets its ">", so one plain Arts gives "Arts>" and an
    // empty choice gives an empty string.
    QStringList texts;
    for (const auto &category : attributes.categories()) {
        QStringList subcategories;
        for (const auto &subcategory : category->subcategories()) {
            // The back pointers are checked here, so tests that compare chosenText also check that
            // parents and attributes are linked. EXPECT rather than ASSERT lets the function go on
            // and return its text after a mismatch.
            EXPECT_EQ(subcategory->parentCategory(), category);
            subcategories.append(subcategory->text());
        }
        EXPECT_EQ(category->iTunesAttributes(), &attributes);
        texts.append(category->text() + u'>' + subcategories.join(u','));
    }
    return texts.join(QStringLiteral("; ")).toStdString();
}

// Takes the child elements of a channel as raw XML and returns the attributes filled from them, so
// a test case needs nothing but the elements it is about.
std::shared_ptr<VLiTunesChannelAttributes> channelReading(const QByteArray &children)
{
    const auto attributes = attributesWithoutUndo<VLiTunesChannelAttributes>();
    readITunesElements(*attributes, children);
    return attributes;
}

// The undo manager of VLLibraryManager is shared between tests. Emptying it after each test keeps
// the actions recorded in one from reaching the next.
class VLiTunesCategoryTest : public ::testing::Test
{
protected:
    void TearDown() override { VLLibraryManager::undoManager()->removeAllActions(); }
};

TEST_F(VLiTunesCategoryTest, KnownCategoriesAreSortedByTheirShownNames)
{
    const QList<std::shared_ptr<VLiTunesCategory>> categories = VLiTunesCategory::categories();
    // A lower bound, so a longer list still passes. As an ASSERT it also stops the test before the
    // loop below could pass on an empty list without comparing anything.
    ASSERT_GE(categories.size(), 19);
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Comparing neighbours is enough to prove the whole order. Equal names are allowed, hence "at
    // most 0".
    for (qsizetype i = 1; i < categories.size(); ++i)
        EXPECT_LE(collator.compare(categories.at(i - 1)->localizedText(), categories.at(i)->localizedText()),
                  0);
    // The resource lists History before Health & Fitness, as the directory does.
    QStringList texts;
    for (const auto &category : categories)
        texts.append(category->text());
    EXPECT_LT(texts.indexOf(QStringLiteral("Health & Fitness")), texts.indexOf(QStringLiteral("History")));
    // This pair depends on ignoring case: "r" comes before "v", but by plain character codes the
    // capital V of "TV" would come before the small r of "True".
    EXPECT_LT(texts.indexOf(QStringLiteral("True Crime")), texts.indexOf(QStringLiteral("TV & Film")));

    const auto sports = VLiTunesCategory::categoryWithText(QStringLiteral("Sports"));
    ASSERT_TRUE(sports);
    EXPECT_EQ(sports->localizedText(), QStringLiteral("Sports"));
    // The lookup by text is exact about case, unlike the sorting above, and gives null for a name
    // it does not find.
    EXPECT_EQ(VLiTunesCategory::categoryWithText(QStringLiteral("sports")), nullptr);
    const auto subcategories = VLiTunesCategory::subcategoriesForCategory(*sports);
    ASSERT_FALSE(subcategories.isEmpty());
    for (qsizetype i = 1; i < subcategories.size(); ++i)
        EXPECT_LE(
            collator.compare(subcategories.at(i - 1)->localizedText(), subcategories.at(i)->localizedText()),
            0);
    // The comparison is by pointer: a known subcategory refers to the same known category object
    // that the lookup returns.
    EXPECT_EQ(subcategories.first()->parentCategory(), sports);
    EXPECT_EQ(VLiTunesCategory::pboardType(), QStringLiteral("VLiTunesCategoryPboardType"));
}

TEST_F(VLiTunesCategoryTest, ChosenCopiesFindWhatTheKnownOnesFind)
{
    const auto known = VLiTunesCategory::categoryWithText(QStringLiteral("Society & Culture"));
    ASSERT_TRUE(known);
    const auto chosen = known->copy();
    EXPECT_NE(chosen, known);
    const auto documentary = VLiTunesCategory::subcategoryWithText(QStringLiteral("Documentary"), *known);
    ASSERT_TRUE(documentary);
    // The lookup through the copy returns the very object found through the known category. It
    // therefore does not depend on which subcategories have been chosen in the copy.
    EXPECT_EQ(VLiTunesCategory::subcategoryWithText(QStringLiteral("Documentary"), *chosen), documentary);
    // Golf is a known subcategory of Sports, so the null shows that the search stays within the
    // given category.
    EXPECT_EQ(VLiTunesCategory::subcategoryWithText(QStringLiteral("Golf"), *chosen), nullptr);

    // The answer tells what the category could hold, not what it holds: the copy has had no
    // subcategory inserted yet. A subcategory itself answers no, which limits the tree to two
    // levels.
    EXPECT_TRUE(chosen->canHaveSubcategories());
    EXPECT_FALSE(documentary->canHaveSubcategories());
    // The directory lists no subcategories of its own for these.
    EXPECT_FALSE(VLiTunesCategory::categoryWithText(QStringLiteral("Technology"))->canHaveSubcategories());
    EXPECT_FALSE(VLiTunesCategory::categoryWithText(QStringLiteral("True Crime"))->canHaveSubcategories());
}

TEST_F(VLiTunesCategoryTest, ACopySharesItsSubcategoriesInANewList)
{
    const auto category = VLiTunesCategory::categoryWithText(QStringLiteral("News"))->copy();
    // Without an undo manager the insertion below is not recorded.
    category->setUndoManager(nullptr);
    // A copy is inserted rather than the known subcategory, because insertion ties a subcategory
    // to its parent and the known object is shared by all lookups.
    category->insertObjectInSubcategoriesAtIndex(
        VLiTunesCategory::subcategoryWithText(QStringLiteral("Daily News"), *category)->copy(), 0);
    const auto copy = category->copy();
    EXPECT_EQ(copy->text(), category->text());
    EXPECT_EQ(copy->localizedText(), category->localizedText());
    ASSERT_EQ(copy->countOfSubcategories(), 1);
    // The same subcategory object sits in both lists, but the lists are separate: taking it out of
    // the copy leaves the count of the original at 1.
    EXPECT_EQ(copy->objectInSubcategoriesAtIndex(0), category->objectInSubcategoriesAtIndex(0));
    copy->removeObjectFromSubcategoriesAtIndex(0);
    EXPECT_EQ(category->countOfSubcategories(), 1);
}

TEST_F(VLiTunesCategoryTest, RemovingASubcategoryIsUndoneInPlace)
{
    VLUndoManager undoManager;
    // The groups are opened and closed by hand here, so that one call of undo takes back exactly
    // one group.
    undoManager.setGroupsByEvent(false);
    const auto attributes = attributesWithoutUndo<VLiTunesChannelAttributes>();
    const auto news = VLiTunesCategory::categoryWithText(QStringLiteral("News"))->copy();
    attributes->insertObjectInCategoriesAtIndex(news, 0);
    // Given to the category after its insertion into the attributes, so this undo manager records
    // the changes to the subcategories and not that insertion.
    news->setUndoManager(&undoManager);
    undoManager.beginUndoGrouping();
    // Inserting at the current count appends, which puts Daily News at 0, Tech News at 1 and
    // Politics at 2. All three insertions share one group.
    for (const char *text : {"Daily News", "Tech News", "Politics"})
        news->insertObjectInSubcategoriesAtIndex(
            VLiTunesCategory::subcategoryWithText(QString::fromUtf8(text), *news)->copy(),
            news->countOfSubcategories());
    undoManager.endUndoGrouping();
    const auto tech = news->objectInSubcategoriesAtIndex(1);
    EXPECT_EQ(tech->parentCategory(), news);
    EXPECT_EQ(tech->iTunesAttributes(), attributes.get());

    undoManager.beginUndoGrouping();
    // The middle one is removed, so that a later undo which merely appended it would show as a
    // wrong index.
    news->removeObjectFromSubcategoriesAtIndex(1);
    undoManager.endUndoGrouping();
    EXPECT_EQ(news->countOfSubcategories(), 2);
    // Removal clears the link to the parent and with it the way to the attributes. The local
    // pointer keeps the object alive for these checks.
    EXPECT_EQ(tech->parentCategory(), nullptr);
    EXPECT_EQ(tech->iTunesAttributes(), nullptr);

    undoManager.undo();
    ASSERT_EQ(news->countOfSubcategories(), 3);
    // Undo brings back the same object at its old index, with both links restored, not an equal
    // copy.
    EXPECT_EQ(news->objectInSubcategoriesAtIndex(1), tech);
    EXPECT_EQ(tech->parentCategory(), news);
    EXPECT_EQ(tech->iTunesAttributes(), attributes.get());
    // One category with three subcategories counts as 3, not 4: the category itself adds nothing
    // once it has subcategories.
    EXPECT_EQ(attributes->totalCategoriesInUse(), 3);
    undoManager.redo();
    EXPECT_EQ(news->countOfSubcategories(), 2);
}

TEST_F(VLiTunesCategoryTest, ElementsGiveTheirNamesAndNestedCategoriesOnly)
{
    VLError error;
    const auto document = VLXMLDocument::documentWithData(
        "<c xmlns:itunes=\"" + VLFeedNamespaces::iTunesURI.toUtf8() +
            "\"><itunes:category><itunes:category text=\"A\"><itunes:category "
            "text=\"Deep\"/></itunes:category>"
            "<itunes:category/><other text=\"B\"/><itunes:category text=\"C\"/></itunes:category>"
            "<itunes:category text=\"News\"><itunes:category text=\"Tech News\"/><itunes:category "
            "text=\"Golf\"/>"
            "</itunes:category></c>",
        &error);
    ASSERT_TRUE(document) << error.toString().toStdString();
    const QList<VLXMLElement> elements = document->rootElement().childElements();
    // The first element has no text, so its name is null, yet its children are still listed.
    // "Deep" is a level too far down, the nested category without a text is skipped, and so is the
    // element called other.
    const VLiTunesCategory::CategoryDict dict = VLiTunesCategory::categoryDictFromElement(elements.at(0));
    EXPECT_TRUE(dict.text.isNull());
    EXPECT_EQ(dict.subcategories, QStringList({QStringLiteral("A"), QStringLiteral("C")}));

    const auto news = VLiTunesCategory::categoryFromElement(elements.at(1));
    ASSERT_TRUE(news);
    // Reading gives a copy, so later edits of the chosen category do not touch the known one.
    EXPECT_NE(news, VLiTunesCategory::categoryWithText(QStringLiteral("News")));
    // Golf is not a subcategory of News and is dropped, which leaves Tech News alone.
    ASSERT_EQ(news->countOfSubcategories(), 1);
    EXPECT_EQ(news->objectInSubcategoriesAtIndex(0)->text(), QStringLiteral("Tech News"));
    EXPECT_EQ(VLiTunesCategory::categoryFromElement(elements.at(0)), nullptr);

    // Written back with the directory's names, one element per chosen subcategory.
    EXPECT_EQ(
        writtenITunesElements([&](VLXMLWriterElement &channel) { news->writeToElement(channel); }).toStdString(),
        "<itunes:category text=\"News\"><itunes:category text=\"Tech News\"/></itunes:category>");
}

TEST_F(VLiTunesCategoryTest, ChannelReadingMergesUpgradesAndSkipsTheUnknown)
{
    // Merging keeps the place of the first News element and adds Tech News to it, without a second
    // Daily News. A rename can also lead into another category: Non-Profit ends up under Business,
    // which is then chosen after Government although no element names it.
    const struct
    {
        const char *name;
        const char *children;
        const char *chosen;
    } cases[] = {
        {"one element per category, each merged",
         "<itunes:category text=\"News\"><itunes:category text=\"Daily News\"/></itunes:category>"
         "<itunes:category text=\"Arts\"/>"
         "<itunes:category text=\"News\"><itunes:category text=\"Tech News\"/>"
         "<itunes:category text=\"Daily News\"/></itunes:category>",
         "News>Daily News,Tech News; Arts>"},
        {"a retired name renamed, its subcategory through a path",
         "<itunes:category text=\"Government &amp; Organizations\">"
         "<itunes:category text=\"Non-Profit\"/></itunes:category>",
         "Government>; Business>Non-Profit"},
        {"a retired name renamed, its subcategory renamed",
         "<itunes:category text=\"Games &amp; Hobbies\"><itunes:category text=\"Other "
         "Games\"/></itunes:category>",
         "Leisure>Games"},
        {"a retired subcategory of a current name moved elsewhere",
         "<itunes:category text=\"Technology\"><itunes:category text=\"Tech News\"/>"
         "<itunes:category text=\"Podcasting\"/></itunes:category>",
         "Technology>; News>Tech News"},
        {"three levels: the third is not read",
         "<itunes:category text=\"Arts\"><itunes:category text=\"Books\">"
         "<itunes:category text=\"Design\"/></itunes:category></itunes:category>",
         "Arts>Books"},
        {"unknown and without a rename", "<itunes:category text=\"Gardening\"/>", ""},
        {"without a name", "<itunes:category><itunes:category text=\"Books\"/></itunes:category>", ""},
        {"other children of a category",
         "<itunes:category text=\"Arts\"><itunes:name>x</itunes:name></itunes:category>", "Arts>"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(chosenText(*channelReading(c.children)), c.chosen);
    }

    // Written back as read: each chosen category once, with its subcategories.
    const auto attributes = channelReading(cases[0].children);
    // The whole channel is written here, with further elements besides the categories, so the test
    // searches for the category part instead of comparing the full text.
    const QByteArray written =
        writtenITunesElements([&](VLXMLWriterElement &channel) { attributes->writeToElement(channel); });
    EXPECT_NE(written.indexOf("<itunes:category text=\"News\"><itunes:category text=\"Daily News\"/>"
                              "<itunes:category text=\"Tech News\"/></itunes:category>"
                              "<itunes:category text=\"Arts\"/>"),
              -1)
        << written.toStdString();
}

TEST_F(VLiTunesCategoryTest, ManyElementsOfOneCategoryChooseItOnce)
{
    QByteArray children;
    // The repeated elements must merge into a single entry; appending each one would leave ten
    // thousand copies of Sports in the list.
    for (int i = 0; i < 10000; ++i)
        children += "<itunes:category text=\"Sports\"><itunes:category text=\"Golf\"/></itunes:category>";
    EXPECT_EQ(chosenText(*channelReading(children)), "Sports>Golf");
}

} // namespace
