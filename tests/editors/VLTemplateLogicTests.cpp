/*
 * Checks the rules behind the template editors that need little or no user interface: list order,
 * which names are accepted, which values count as unset, how defaults fill an item, and the height
 * of the scrolled form. The first tests pass hand-built values to static functions and compare the
 * results with tables. The defaults test takes a library and a feed from its fixture, because it
 * must see real model objects before and after filling. The last test needs a live scroll area,
 * since the height depends on its viewport.
 */
#include "../model/VLLibraryTestFixture.h"

#include "editors/VLSaveTemplateController.h"
#include "editors/VLTemplateDefaultValues.h"
#include "editors/VLTemplateView.h"
#include "editors/VLTemplatesArrayController.h"
#include "feedxml/VLiTunesItemAttributes.h"
#include "model/VLFeedItem.h"
#include "model/VLItemEnclosure.h"
#include "model/VLTemplate.h"

#include <QScrollArea>

namespace {

// Callers put several of these in one list under different names, so the tests count on
// globalCustomTemplate() giving a separate object at each call.
std::shared_ptr<VLTemplate> namedTemplate(const QString &name, qint32 type)
{
    std::shared_ptr<VLTemplate> made = VLTemplate::globalCustomTemplate();
    made->setName(name);
    made->setTemplateType(type);
    return made;
}

QStringList namesOf(const QList<std::shared_ptr<VLTemplate>> &templates)
{
    QStringList names;
    for (const std::shared_ptr<VLTemplate> &listed : templates)
        names.append(listed->name());
    return names;
}

TEST(VLTemplateOrderTests, TypeDescendingThenNameWithAndWithoutLetterCase)
{
    // The list is out of order in both type and name, so neither key can pass by accident. The
    // feed template comes last although its name, Custom, would sort early.
    const QList<std::shared_ptr<VLTemplate>> templates{
        namedTemplate(QStringLiteral("zeta"), VLTemplate::CustomTemplateType),
        namedTemplate(QStringLiteral("Podcast"), VLTemplate::StandardTemplateType),
        namedTemplate(QStringLiteral("Alpha"), VLTemplate::CustomTemplateType),
        namedTemplate(QStringLiteral("Default"), VLTemplate::DefaultTemplateType),
        namedTemplate(QStringLiteral("beta"), VLTemplate::CustomTemplateType),
        namedTemplate(QStringLiteral("Custom"), VLTemplate::FeedTemplateType),
        namedTemplate(QStringLiteral("Appcast"), VLTemplate::StandardTemplateType),
    };
    EXPECT_EQ(namesOf(VLTemplatesArrayController::arrangeObjectsIgnoringCase(templates)),
              (QStringList{"Default", "Appcast", "Podcast", "Alpha", "beta", "zeta", "Custom"}));
    EXPECT_EQ(namesOf(VLTemplatesArrayController::arrangeObjects(templates)),
              (QStringList{"Default", "Appcast", "Podcast", "Alpha", "beta", "zeta", "Custom"}));
    // With one type throughout, only the name decides. By character code C (67) comes before a
    // (97), while ignoring letter case gives a, b, C.
    const QList<std::shared_ptr<VLTemplate>> mixed{namedTemplate(QStringLiteral("b"), 1),
                                                   namedTemplate(QStringLiteral("C"), 1),
                                                   namedTemplate(QStringLiteral("a"), 1)};
    EXPECT_EQ(namesOf(VLTemplatesArrayController::arrangeObjects(mixed)), (QStringList{"C", "a", "b"}));
    EXPECT_EQ(namesOf(VLTemplatesArrayController::arrangeObjectsIgnoringCase(mixed)),
              (QStringList{"a", "b", "C"}));
}

TEST(VLTemplateNameTests, EmptyAndTakenNamesAreRefusedLetterCaseCounting)
{
    const std::shared_ptr<VLTemplate> podcast = namedTemplate(QStringLiteral("Podcast"), 2);
    const std::shared_ptr<VLTemplate> saved = namedTemplate(QStringLiteral("Mine"), 1);
    const QList<std::shared_ptr<VLTemplate>> library{podcast, saved};
    const QString taken = QStringLiteral("A template already exists with the name \"Podcast\".");
    // An expected QString() means no refusal, because the check below turns an empty optional into
    // an empty string. Mine passes although it is in the library, since saved is the very template
    // being named; podcast passes because it differs from Podcast in letter case.
    const struct
    {
        QString name;
        QString refusal;
    } cases[] = {
        {QString(), QStringLiteral("The template has no name.")},
        {QStringLiteral("Podcast"), taken},
        {QStringLiteral("podcast"), QString()},
        {QStringLiteral("Mine"), QString()},
        {QStringLiteral("Podcast & <b>Friends</b>"), QString()},
    };
    for (const auto &nameCase : cases) {
        const std::optional<VLAlert> refusal =
            VLSaveTemplateController::nameRefusal(nameCase.name, saved.get(), library);
        EXPECT_EQ(refusal ? refusal->messageText : QString(), nameCase.refusal)
            << nameCase.name.toStdString();
    }
    EXPECT_EQ(VLSaveTemplateController::nameRefusal(QString(), saved.get(), library)->informativeText,
              QStringLiteral("Enter a name for the template and try again."));
    EXPECT_EQ(VLSaveTemplateController::nameRefusal(QStringLiteral("Podcast"), saved.get(), library)
                  ->informativeText,
              QStringLiteral("Enter another name for this template and try again."));
}

TEST(VLTemplateDefaultValuesTests, OnlyMissingValuesAndUnsetCountersAreUnset)
{
    using Value = VLTemplateDefaultValues::CurrentValue;
    // The second member of a current value tells whether 0 stands for unset. With it, the integer
    // 0 is unset but 0.5 is not, so a fraction must not be cut to an integer first, and false
    // stays a value. A null string is unset, an empty one is held.
    const struct
    {
        Value current;
        bool unset;
        const char *what;
    } cases[] = {
        {{QVariant()}, true, "missing"},
        {{QVariant(QString())}, true, "null string"},
        {{QVariant(QStringLiteral(""))}, false, "empty string"},
        {{QVariant(false)}, false, "flag NO"},
        {{QVariant(false), true}, false, "flag NO even where 0 means unset"},
        {{QVariant(qint64(0))}, false, "0 where 0 is a value"},
        {{QVariant(qint64(0)), true}, true, "counter 0"},
        {{QVariant(0.5), true}, false, "fraction of a counter"},
        {{QVariant(qint64(3)), true}, false, "counter 3"},
        {{QVariant(QStringList())}, true, "empty list"},
    };
    for (const auto &valueCase : cases)
        EXPECT_EQ(VLTemplateDefaultValues::isUnset(valueCase.current), valueCase.unset) << valueCase.what;
}

class VLTemplateDefaultValuesItemTests : public VLLibraryTestFixture
{
};

TEST_F(VLTemplateDefaultValuesItemTests, DefaultsFillOnlyWhatTheItemDoesNotHold)
{
    std::shared_ptr<VLLibrary> library = installNewLibrary(true);
    std::shared_ptr<VLFeedItem> item = VLFeedItem::initWithFeed(addFeed(*library->rootFolder()));
    // These three count as held, even the empty author and the false flag. The title is not set,
    // so one default has a gap to fill.
    item->setAuthor(QStringLiteral(""));
    item->setLink(QUrl(QStringLiteral("https://example.com/kept")));
    item->setIsPermaLink(false);
    // The result lists the keys that were really filled: title alone out of four defaults.
    const QStringList itemKeys = VLTemplateDefaultValues::setItemValues(
        *item, {{QStringLiteral("title"), QStringLiteral("Default title")},
                {QStringLiteral("author"), QStringLiteral("someone@example.com")},
                {QStringLiteral("link"), QStringLiteral("https://example.com/default")},
                {QStringLiteral("isPermaLink"), true}});
    EXPECT_EQ(itemKeys, QStringList{QStringLiteral("title")});
    EXPECT_EQ(item->title(), QStringLiteral("Default title"));
    EXPECT_EQ(item->author(), QString(""));
    EXPECT_EQ(item->link(), QUrl(QStringLiteral("https://example.com/kept")));
    EXPECT_FALSE(item->isPermaLink()) << "an explicit NO is the item's own value";

    VLiTunesItemAttributes &podcast = *item->iTunesAttributes();
    // Season and explicitFlag are not set here, so both take their default of 2. Episode 4 wins
    // over the default 1, and the explicit false wins over true.
    podcast.setEpisode(4);
    podcast.setBlockFlag(false);
    podcast.setEpisodeType(VLiTunesItemAttributes::FullEpisode);
    VLTemplateDefaultValues::setITunesValues(podcast, {{QStringLiteral("season"), 2},
                                                       {QStringLiteral("episode"), 1},
                                                       {QStringLiteral("blockFlag"), true},
                                                       {QStringLiteral("explicitFlag"), 2},
                                                       {QStringLiteral("episodeType"), 1}});
    EXPECT_EQ(podcast.season(), 2) << "season 0 means no season";
    EXPECT_EQ(podcast.explicitFlag(), 2) << "explicit marking 0 means not set";
    EXPECT_EQ(podcast.episodeType(), quint64(VLiTunesItemAttributes::FullEpisode))
        << "a full episode is a value";
    EXPECT_EQ(podcast.episode(), 4);
    EXPECT_FALSE(podcast.blockFlag());

    VLTemplateDefaultValues::setEnclosureValues(
        *item->enclosure(),
        {{QStringLiteral("length"), 1234}, {QStringLiteral("type"), QStringLiteral("audio/mpeg")}});
    EXPECT_EQ(item->enclosure()->length(), 1234u);
    EXPECT_EQ(item->enclosure()->type(), QStringLiteral("audio/mpeg"));
}

TEST(VLTemplateViewTests, AShortModuleLeavesTheContainerAsHighAsTheVisibleArea)
{
    // The larger height wins: a module of 200 in a visible area of 500 gives 500, and one of 800
    // gives 800.
    EXPECT_EQ(VLTemplateView::containerHeight(200, 500), 500);
    EXPECT_EQ(VLTemplateView::containerHeight(800, 500), 800);

    QScrollArea area;
    // A frame would take some of the 500 pixels from the viewport, and the height check below
    // would fail.
    area.setFrameShape(QFrame::NoFrame);
    area.resize(300, 500);
    auto *container = new VLTemplateView;
    area.setWidget(container);
    area.show();
    QWidget module;
    module.setFixedHeight(200);
    container->setModuleView(&module);
    EXPECT_EQ(container->height(), 500);
    EXPECT_EQ(module.geometry(), QRect(0, 0, area.viewport()->width(), 200));
    // The module is a local declared after the scroll area and is destroyed before it, so the
    // container lets go of it while both exist.
    container->setModuleView(nullptr);
}

} // namespace
