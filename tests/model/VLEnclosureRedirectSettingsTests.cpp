/*
 * Runs scripted edits of a feed's enclosure redirect settings and compares the settings, the
 * enclosure URLs in memory and often those in the saved feed file with expected text. The fixture
 * loads a feed of three episodes, and the edit helpers pass a proposed value through the record's
 * check and then its setter, as a bound control would. Scripted alerts stand in for the user, so
 * an alert object must exist before the edit that may ask. The largest test drives one shared feed
 * through a table of cases, so each case first rebuilds its starting state and empties the undo
 * stack.
 */
#include "VLLibraryTestFixture.h"
#include "VLScriptedAlerts.h"

#include "model/VLItemEnclosure.h"
#include "model/VLURLRedirects.h"

#include <QCoreApplication>

namespace {

// The mix of schemes matters: A is https while B and C are http, so a result shows whether a
// scheme was kept, dropped or taken from the redirect.
const QString A = QStringLiteral("https://media.example.com/a.mp3");
const QString B = QStringLiteral("http://media.example.com/b.m4a");
const QString C = QStringLiteral("http://media.example.com/c"); // no extension: never behind PodTrac
const QString R = QStringLiteral("https://r.example/");
const QString S = QStringLiteral("https://s.example/p/");

// The enclosure URLs equal A, B and C in that order. Tests pair episodes with expected URLs by
// position, so both must change together.
const QByteArray EpisodesFile = R"(<?xml version="1.0" encoding="UTF-8"?>
<rss version="2.0"><channel><title>Show</title><link>https://example.com/show/</link>
<description>Episodes</description>
<item><title>A</title><guid>a</guid><enclosure url="https://media.example.com/a.mp3" length="1" type="audio/mpeg"/></item>
<item><title>B</title><guid>b</guid><enclosure url="http://media.example.com/b.m4a" length="1" type="audio/x-m4a"/></item>
<item><title>C</title><guid>c</guid><enclosure url="http://media.example.com/c" length="1" type="audio/mpeg"/></item>
</channel></rss>
)";

// Lists compared as text, so that a failure shows them.
std::string lines(const QStringList &list)
{
    // Joining with newlines puts one URL on each line of a failure message. An empty list gives an
    // empty string, which is how "no buttons" compares equal.
    return list.join(u'\n').toStdString();
}

QString podTrac(const QString &extension, const QString &rest)
{
    return QStringLiteral("http://dts.podtrac.com/redirect.%1/%2").arg(extension, rest);
}

// A loaded feed with three episodes and the settings of each case.
class VLEnclosureRedirectSettingsTest : public VLLibraryTestFixture
{
protected:
    void SetUp() override
    {
        // The base fixture goes first because the library, the folder and the feed are then built
        // on it, each from the one before.
        VLLibraryTestFixture::SetUp();
        m_library = installNewLibrary(true);
        m_shows = makeFolder(*m_library, QStringLiteral("Shows"));
        m_feed = placedFeed(*m_shows, QStringLiteral("show.xml"), EpisodesFile);
    }

    void TearDown() override
    {
        // Queued events are delivered while the library and feed are still held by the members,
        // which are released only when the fixture object is destroyed.
        QCoreApplication::processEvents();
        VLLibraryTestFixture::TearDown();
    }

    // Dereferences without a check, so it is usable only once SetUp has placed the feed.
    VLFeedAttributes &record() { return *m_feed->feedAttributes(); }

    QStringList enclosureURLs() const
    {
        QStringList urls;
        for (const auto &item : m_feed->items())
            urls.append(item->enclosure()->url().toString(QUrl::FullyEncoded));
        return urls;
    }

    // Assigns by position, so the list may not be longer than the feed's items. Saving afterwards
    // gives the file the same starting URLs as memory.
    void setEnclosureURLs(const QStringList &urls)
    {
        for (qsizetype index = 0; index < urls.size(); ++index)
            m_feed->items().at(index)->enclosure()->setURL(QUrl(urls.at(index)));
        m_feed->saveData(nullptr);
    }

    // The enclosure URLs as the feed file holds them, in file order.
    QStringList enclosureURLsInFile() const
    {
        // Reads the file's bytes anew at each call, so a change that reached only the objects in
        // memory shows up as a difference.
        const VLTest::ParsedXML parsed = VLTest::parsedXML(fileBytes(m_feed->absoluteFilename()));
        QStringList urls;
        for (const auto &item : parsed.root.firstChildForName(QStringLiteral("channel"))
                                    .childElementsNamed(QStringLiteral("item")))
            urls.append(
                item.firstChildForName(QStringLiteral("enclosure")).attributeValue(QStringLiteral("url")));
        return urls;
    }

    QString settings()
    {
        return QStringLiteral("podtrac=%1 redirect=%2 url=%3")
            .arg(record().enablePodTrac())
            .arg(record().redirectEnclosureURLs())
            .arg(record().enclosuresRedirectURL().toString());
    }

    // Members are destroyed in reverse order, so the fixture lets go of the feed and the folder
    // before the library.
    std::shared_ptr<VLLibrary> m_library;
    std::shared_ptr<VLFolder> m_shows;
    std::shared_ptr<VLFeed> m_feed;
};

// What a bound control does: the check, then the setter with the value the check left.
void editEnablePodTrac(VLFeedAttributes &record, bool value)
{
    // The check takes the value by reference and returns true even when the user cancels. Refusal
    // shows as a changed value, so the setter must get the variable after the check, not the value
    // first asked for.
    EXPECT_TRUE(record.validateEnablePodTrac(value, nullptr));
    record.setEnablePodTrac(value);
}

void editRedirectEnclosureURLs(VLFeedAttributes &record, bool value)
{
    // Works in both directions: cancelling a switch-on leaves false and cancelling a removal
    // leaves true, so the setter then stores what was there already.
    EXPECT_TRUE(record.validateRedirectEnclosureURLs(value, nullptr));
    record.setRedirectEnclosureURLs(value);
}

void editEnclosuresRedirectURL(VLFeedAttributes &record, const QString &text)
{
    // An empty text makes an empty URL, which is how the cases clear the redirect.
    QUrl url(text);
    EXPECT_TRUE(record.validateEnclosuresRedirectURL(url, nullptr));
    record.setEnclosuresRedirectURL(url);
}

// Walks through the combinations of starting state, edit and answer. A case checks the question
// asked, the resulting settings and URLs, and that one undo step covers both.
TEST_F(VLEnclosureRedirectSettingsTest, EachAnswerLeavesSettingAndURLsInAgreementAndOneUndoRestoresBoth)
{
    const QStringList plain = {A, B, C};
    const QStringList tracked = {podTrac(QStringLiteral("mp3"), QStringLiteral("media.example.com/a.mp3")),
                                 podTrac(QStringLiteral("m4a"), QStringLiteral("media.example.com/b.m4a")),
                                 C};
    // Taking PodTrac off gives http: the prefix never kept the scheme.
    const QStringList untracked = {QStringLiteral("http://media.example.com/a.mp3"), B, C};
    const QStringList behindR = {R + QStringLiteral("media.example.com/a.mp3"),
                                 R + QStringLiteral("media.example.com/b.m4a"),
                                 R + QStringLiteral("media.example.com/c")};
    const QStringList behindS = {S + QStringLiteral("media.example.com/a.mp3"),
                                 S + QStringLiteral("media.example.com/b.m4a"),
                                 S + QStringLiteral("media.example.com/c")};
    // The redirect's scheme comes back, not the enclosure's own.
    const QStringList unredirected = {A, QStringLiteral("https://media.example.com/b.m4a"),
                                      QStringLiteral("https://media.example.com/c")};
    // Button order is significant, because a case's answer is an index into these lists: 0 accepts
    // and 1 cancels.
    const QStringList redirectOrCancel = {QStringLiteral("Redirect"), QStringLiteral("Cancel")};
    const QStringList changeOrCancel = {QStringLiteral("Change Redirect"), QStringLiteral("Cancel")};
    const QStringList removeOrCancel = {QStringLiteral("Remove Redirect"), QStringLiteral("Cancel")};
    // Cancel sits in the middle here, so 0 means future episodes only, 1 cancels and 2 also
    // rewrites the existing episodes.
    const QStringList podTracAnswers = {QStringLiteral("Future Episodes"), QStringLiteral("Cancel"),
                                        QStringLiteral("All Episodes")};

    struct Case
    {
        const char *name;
        // Starting state, together with the redirect URL and enclosure URLs below; the edit is
        // applied on top of it.
        bool podTrac, redirect;
        QString redirectURL;
        QStringList urls;
        std::function<void(VLFeedAttributes &)> edit;
        // Index of the button the scripted alert presses. It has no effect in cases where no
        // question is expected.
        int answer;
        QStringList buttons; // empty: no question
        QString settingsAfter;
        QStringList urlsAfter;
    };
    // A question is expected only when existing URLs would have to be rewritten or PodTrac is
    // being switched on. Removing a redirect and clearing its URL end alike: the flag is off, the
    // URL is empty and the enclosures are direct again. A redirect switched on without a URL
    // changes the flag alone, and the first URL entered later brings the question.
    const QList<Case> cases = {
        {"PodTrac for future episodes",
         false,
         false,
         {},
         plain,
         [](VLFeedAttributes &r) { editEnablePodTrac(r, true); },
         0,
         podTracAnswers,
         QStringLiteral("podtrac=1 redirect=0 url="),
         plain},
        {"PodTrac cancelled",
         false,
         false,
         {},
         plain,
         [](VLFeedAttributes &r) { editEnablePodTrac(r, true); },
         1,
         podTracAnswers,
         QStringLiteral("podtrac=0 redirect=0 url="),
         plain},
        {"PodTrac for all episodes",
         false,
         false,
         {},
         plain,
         [](VLFeedAttributes &r) { editEnablePodTrac(r, true); },
         2,
         podTracAnswers,
         QStringLiteral("podtrac=1 redirect=0 url="),
         tracked},
        {"PodTrac off asks nothing",
         true,
         false,
         {},
         tracked,
         [](VLFeedAttributes &r) { editEnablePodTrac(r, false); },
         0,
         {},
         QStringLiteral("podtrac=0 redirect=0 url="),
         untracked},
        {"redirect on", false, false, R, plain,
         [](VLFeedAttributes &r) { editRedirectEnclosureURLs(r, true); }, 0, redirectOrCancel,
         QStringLiteral("podtrac=0 redirect=1 url=") + R, behindR},
        {"redirect on cancelled", false, false, R, plain,
         [](VLFeedAttributes &r) { editRedirectEnclosureURLs(r, true); }, 1, redirectOrCancel,
         QStringLiteral("podtrac=0 redirect=0 url=") + R, plain},
        {"redirect on without a URL asks nothing",
         false,
         false,
         {},
         plain,
         [](VLFeedAttributes &r) { editRedirectEnclosureURLs(r, true); },
         0,
         {},
         QStringLiteral("podtrac=0 redirect=1 url="),
         plain},
        {"redirect removed", false, true, R, behindR,
         [](VLFeedAttributes &r) { editRedirectEnclosureURLs(r, false); }, 0, removeOrCancel,
         QStringLiteral("podtrac=0 redirect=0 url="), unredirected},
        {"redirect removal cancelled", false, true, R, behindR,
         [](VLFeedAttributes &r) { editRedirectEnclosureURLs(r, false); }, 1, removeOrCancel,
         QStringLiteral("podtrac=0 redirect=1 url=") + R, behindR},
        {"redirect URL changed", false, true, R, behindR,
         [](VLFeedAttributes &r) { editEnclosuresRedirectURL(r, S); }, 0, changeOrCancel,
         QStringLiteral("podtrac=0 redirect=1 url=") + S, behindS},
        {"redirect URL change cancelled", false, true, R, behindR,
         [](VLFeedAttributes &r) { editEnclosuresRedirectURL(r, S); }, 1, changeOrCancel,
         QStringLiteral("podtrac=0 redirect=1 url=") + R, behindR},
        {"first redirect URL",
         false,
         true,
         {},
         plain,
         [](VLFeedAttributes &r) { editEnclosuresRedirectURL(r, R); },
         0,
         redirectOrCancel,
         QStringLiteral("podtrac=0 redirect=1 url=") + R,
         behindR},
        {"redirect URL cleared", false, true, R, behindR,
         [](VLFeedAttributes &r) { editEnclosuresRedirectURL(r, QString()); }, 0, removeOrCancel,
         QStringLiteral("podtrac=0 redirect=0 url="), unredirected},
        {"redirect URL clearing cancelled", false, true, R, behindR,
         [](VLFeedAttributes &r) { editEnclosuresRedirectURL(r, QString()); }, 1, removeOrCancel,
         QStringLiteral("podtrac=0 redirect=1 url=") + R, behindR},
        {"redirect URL while not redirecting asks nothing",
         false,
         false,
         R,
         plain,
         [](VLFeedAttributes &r) { editEnclosuresRedirectURL(r, S); },
         0,
         {},
         QStringLiteral("podtrac=0 redirect=0 url=") + S,
         plain},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        {
            // Keeps the preparation off the undo stack. The pause ends with this block, so the
            // edit below is recorded again.
            const VLUndoRegistrationPause pause(&undoManager());
            record().setEnablePodTrac(c.podTrac);
            record().setRedirectEnclosureURLs(c.redirect);
            record().setEnclosuresRedirectURL(QUrl(c.redirectURL));
            // Comes after the setters, so the case starts from exactly these URLs whatever the
            // setters did to them.
            setEnclosureURLs(c.urls);
        }
        // A case that changed something ends with a redo and leaves its action behind. Without
        // this, "PodTrac cancelled" would still find the action of the case before it and fail its
        // canUndo check.
        undoManager().removeAllActions();
        const QString settingsBefore = settings();

        // Lives until the end of the iteration, so its answer also covers undo and redo.
        VLScriptedAlerts alerts(c.answer);
        c.edit(record());
        QStringList buttons;
        // Taking the first element of an empty list is not allowed, so silent cases keep the empty
        // button list and match their empty expectation.
        if (!alerts.alerts.isEmpty())
            buttons = alerts.alerts.first().buttonTitles;
        EXPECT_EQ(lines(buttons), lines(c.buttons));
        EXPECT_LE(alerts.alerts.size(), 1);
        EXPECT_EQ(settings().toStdString(), c.settingsAfter.toStdString());
        EXPECT_EQ(lines(enclosureURLs()), lines(c.urlsAfter));
        EXPECT_EQ(lines(enclosureURLsInFile()), lines(c.urlsAfter));
        EXPECT_EQ(VLTest::xmllintComplaint(m_feed->absoluteFilename()), QString());

        // Cancelled edits land here: nothing changed, so nothing may be left to undo. "redirect on
        // without a URL" does not, since its flag changed even though its URLs stayed the same.
        if (c.settingsAfter == settingsBefore && c.urlsAfter == c.urls) {
            EXPECT_FALSE(undoManager().canUndo());
            continue;
        }
        // Exactly one step is taken, so the test fails if the setting and the URL rewrite were
        // recorded as separate undo steps.
        undoManager().undo();
        EXPECT_EQ(settings().toStdString(), settingsBefore.toStdString());
        EXPECT_EQ(lines(enclosureURLs()), lines(c.urls));
        EXPECT_EQ(lines(enclosureURLsInFile()), lines(c.urls));
        undoManager().redo();
        EXPECT_EQ(settings().toStdString(), c.settingsAfter.toStdString());
        EXPECT_EQ(lines(enclosureURLs()), lines(c.urlsAfter));
    }
}

TEST_F(VLEnclosureRedirectSettingsTest, ThePodTracQuestionExplainsTheService)
{
    // Answer 1 is Cancel in the PodTrac question, which is why the value is expected to be false
    // further down.
    VLScriptedAlerts alerts(1);
    bool value = true;
    record().validateEnablePodTrac(value, nullptr);
    // Stops the test here on a wrong count, because the lines below read the first alert. The
    // paragraph count is asserted for the same reason.
    ASSERT_EQ(alerts.alerts.size(), 1);
    EXPECT_EQ(alerts.alerts.first().messageText,
              QStringLiteral("Are you sure you want to enable PodTrac support?"));
    const QStringList paragraphs = alerts.alerts.first().informativeText.split(QStringLiteral("\n\n"));
    ASSERT_EQ(paragraphs.size(), 2);
    EXPECT_TRUE(paragraphs.first().contains(QStringLiteral("https://www.podtrac.com")));
    EXPECT_TRUE(paragraphs.first().contains(QStringLiteral("account")));
    EXPECT_EQ(paragraphs.last(),
              QStringLiteral(
                  "Links to your enclosure files will be redirected through PodTrac. PodTrac recommends "
                  "enabling this for future episodes of your podcast, but you can also enable it for all "
                  "episodes."));
    EXPECT_FALSE(value);

    // Nobody to ask is no consent.
    const VLScriptedAlerts unanswered(VLAlert::NoAnswer);
    // Set back to true, since the cancelled question left false and the last expectation would
    // otherwise pass without the check doing anything.
    value = true;
    record().validateEnablePodTrac(value, nullptr);
    EXPECT_FALSE(value);
}

TEST_F(VLEnclosureRedirectSettingsTest, TheSchemeSwitchRewritesEveryRedirectedURLOnce)
{
    {
        // Puts the three URLs behind R without their schemes and without an undo entry, so the
        // scheme switch is the only action the undo below can take back.
        const VLUndoRegistrationPause pause(&undoManager());
        record().setRedirectEnclosureURLs(true);
        record().setEnclosuresRedirectURL(QUrl(R));
        m_feed->updateEnclosureURLs();
    }
    record().setIncludeSchemeInRedirectedURLs(true);
    const QStringList withScheme = {R + A, R + QStringLiteral("https://media.example.com/b.m4a"),
                                    R + QStringLiteral("https://media.example.com/c")};
    EXPECT_EQ(lines(enclosureURLs()), lines(withScheme));
    EXPECT_EQ(lines(enclosureURLsInFile()), lines(withScheme));
    EXPECT_EQ(VLTest::xmllintComplaint(m_feed->absoluteFilename()), QString());
    EXPECT_EQ(undoManager().undoActionName(), QStringLiteral("Include Scheme in Redirects"));

    undoManager().undo();
    EXPECT_FALSE(record().includeSchemeInRedirectedURLs());
    EXPECT_EQ(lines(enclosureURLs()), lines(QStringList{R + QStringLiteral("media.example.com/a.mp3"),
                                                        R + QStringLiteral("media.example.com/b.m4a"),
                                                        R + QStringLiteral("media.example.com/c")}));
}

TEST_F(VLEnclosureRedirectSettingsTest, TheHTTPSSwitchRevalidatesTheFeed)
{
    EXPECT_FALSE(m_feed->itemsHaveValidationErrors());
    // Episode a has an https enclosure, so disallowing that scheme must produce an error at once,
    // with no further call from the test. Undo has to validate again as well, or the error would
    // remain.
    record().setAllowHTTPSEnclosureURLs(false);
    EXPECT_TRUE(m_feed->itemsHaveValidationErrors());
    EXPECT_EQ(undoManager().undoActionName(), QStringLiteral("Allow HTTP Enclosures"));
    undoManager().undo();
    EXPECT_FALSE(m_feed->itemsHaveValidationErrors());
}

TEST_F(VLEnclosureRedirectSettingsTest, TheExampleShowsAFileBehindTheRedirect)
{
    // Without redirecting there is no example at all, and a null string is required, not merely an
    // empty one.
    EXPECT_TRUE(record().exampleRedirectURLString().isNull());
    record().setRedirectEnclosureURLs(true);
    // With no redirect URL set, a placeholder host is shown. The rest is the feed's link without
    // its scheme, example.com/show/, followed by a sample file name.
    EXPECT_EQ(record().exampleRedirectURLString(),
              QStringLiteral("Example: http://redirect.example.com/example.com/show/example.mp3"));
    record().setEnclosuresRedirectURL(QUrl(R));
    record().setIncludeSchemeInRedirectedURLs(true);
    EXPECT_EQ(record().exampleRedirectURLString(),
              QStringLiteral("Example: https://r.example/https://example.com/show/example.mp3"));
    // With no link there is neither host nor scheme to show, so the file name follows the redirect
    // directly even though schemes are included.
    m_feed->setLink(QUrl());
    EXPECT_EQ(record().exampleRedirectURLString(), QStringLiteral("Example: https://r.example/example.mp3"));
}

TEST_F(VLEnclosureRedirectSettingsTest, AnEditedURLThroughPodTracGetsTheCurrentPrefix)
{
    const QString older = QStringLiteral("http://www.podtrac.com/pts/redirect.mp3/media.example.com/a.mp3");
    const QString current = podTrac(QStringLiteral("mp3"), QStringLiteral("media.example.com/a.mp3"));
    // Each entry holds the PodTrac setting, the proposed URL and the URL the check should leave.
    // With PodTrac on, an older prefix is replaced and a current one stays, but a plain URL is not
    // put behind PodTrac. The pdf URL loses its prefix and comes out as plain http. With PodTrac
    // off, even the older prefix is left alone.
    const QList<std::tuple<bool, QString, QString>> cases = {
        {true, older, current},
        {true, current, current},
        {true, A, A},
        {true, QStringLiteral("http://www.podtrac.com/pts/redirect.pdf/media.example.com/a.pdf"),
         QStringLiteral("http://media.example.com/a.pdf")},
        {false, older, older},
    };
    const VLItemEnclosure &enclosure = *m_feed->items().first()->enclosure();
    for (const auto &[podTracOn, proposed, validated] : cases) {
        record().setEnablePodTrac(podTracOn);
        // The check rewrites this local URL in place, so the result is read from it and the
        // enclosure's own URL plays no part in the comparison.
        QUrl url(proposed);
        EXPECT_TRUE(enclosure.validateUrl(url, nullptr));
        EXPECT_EQ(url.toString(QUrl::FullyEncoded), validated) << proposed.toStdString();
    }
}

} // namespace
