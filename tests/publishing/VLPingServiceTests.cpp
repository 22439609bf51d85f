/*
 * Checks ping services at three levels: as plain values and stored records, linked to feeds inside
 * an installed library, and sending real XML-RPC calls to a peer shared by one suite. The services
 * that are not loaded or restored from data come from pingService(). The sending tests mark where
 * the shared log and the peer's request list stand in SetUp, then compare only what was added
 * later. Pings finish asynchronously, so sendPings() waits on a static count of handled pings
 * before a test reads the log or the requests.
 */
#include "../model/VLLibraryTestFixture.h"
#include "VLPingPeer.h"

#include "model/VLLibraryDataScope.h"
#include "platform/VLLog.h"
#include "publishing/VLPingRequest.h"
#include "publishing/VLPingService.h"
#include "publishing/VLPingServiceCheck.h"
#include "publishing/VLPublishLogController.h"

#include <QFile>
#include <QJsonArray>

#include <gtest/gtest.h>

namespace {

// Goes through the setters, so each call gives a new object with its own identifier. Strings are
// passed on untouched, which keeps a null and an empty method name apart for the tests that need
// the difference. An empty address becomes an empty QUrl, which stands for "no URL".
std::shared_ptr<VLPingService> pingService(const QString &name, const QString &methodName, const QString &url)
{
    auto service = VLLibraryObject::create<VLPingService>();
    service->setName(name);
    service->setMethodName(methodName);
    service->setUrl(QUrl(url));
    return service;
}

// The base service stays fixed while one field at a time differs, so a failing row points at the
// field that was wrongly ignored or wrongly compared.
TEST(VLPingServiceTests, EqualityGoesByNameMethodAndURL)
{
    const auto service = pingService(QStringLiteral("Ping-O"), QStringLiteral("weblogUpdates.ping"),
                                     QStringLiteral("http://rpc.example.com/RPC2"));
    struct Case
    {
        const char *what;
        std::shared_ptr<VLPingService> other;
        bool equal;
    };
    const Case cases[] = {
        {"another identifier", pingService(service->name(), service->methodName(), service->url().toString()),
         true},
        {"another name",
         pingService(QStringLiteral("Ping-P"), service->methodName(), service->url().toString()), false},
        {"another method",
         pingService(service->name(), QStringLiteral("weblogUpdates.extendedPing"),
                     service->url().toString()),
         false},
        {"another URL",
         pingService(service->name(), service->methodName(), QStringLiteral("http://rpc.example.com/")),
         false},
    };
    for (const Case &c : cases) {
        // The identifiers differ even in the row expected to be equal, which shows that the
        // identifier plays no part in isEqual().
        EXPECT_NE(c.other->libraryObjectIdentifier(), service->libraryObjectIdentifier());
        EXPECT_EQ(service->isEqual(*c.other), c.equal) << c.what;
        // Asked from the other side too, because equality has to be symmetric.
        EXPECT_EQ(c.other->isEqual(*service), c.equal) << c.what;
    }
    EXPECT_TRUE(service->isEqual(*service));

    // A copy is an equal, new, user-made service.
    service->setBuiltIn(true);
    // The source was marked built-in just before; with a source that was not built-in, the last
    // check could not tell a cleared flag from a copied one.
    const auto copy = service->copy();
    EXPECT_TRUE(copy->isEqual(*service));
    EXPECT_NE(copy->libraryObjectIdentifier(), service->libraryObjectIdentifier());
    EXPECT_FALSE(copy->isBuiltIn());
}

// Emptiness depends on name and method together and not on the URL: the candidates below have an
// address, yet three of them still count as empty.
TEST(VLPingServiceTests, ANewServiceIsEmptyUntilNamedOrGivenAnotherMethod)
{
    const auto service = VLLibraryObject::create<VLPingService>();
    EXPECT_EQ(service->name(), QStringLiteral("New Ping Service"));
    EXPECT_EQ(service->methodName(), QStringLiteral("weblogUpdates.ping"));
    EXPECT_FALSE(service->isBuiltIn());
    EXPECT_EQ(service->displayAddress(), QStringLiteral("No Address Set"));

    struct Case
    {
        QString name;
        QString methodName;
        bool empty;
    };
    // The default name with the default method is empty, and so are null or zero-length strings
    // for both. Changing just one of the two defaults is enough to make the service count as
    // filled in.
    const Case cases[] = {
        {QStringLiteral("New Ping Service"), QStringLiteral("weblogUpdates.ping"), true},
        {QString(), QString(), true},
        {QStringLiteral(""), QStringLiteral(""), true},
        {QStringLiteral("Ping-O"), QStringLiteral("weblogUpdates.ping"), false},
        {QStringLiteral("New Ping Service"), QStringLiteral("weblogUpdates.extendedPing"), false},
    };
    for (const Case &c : cases) {
        const auto candidate = pingService(c.name, c.methodName, QStringLiteral("http://rpc.example.com/"));
        EXPECT_EQ(candidate->isEmpty(), c.empty) << c.name.toStdString() << " " << c.methodName.toStdString();
    }
}

TEST(VLPingServiceTests, TheAddressIsShownWithoutSchemeAndOuterSeparators)
{
    const std::pair<const char *, const char *> cases[] = {
        {"http://rpc.example.com/RPC2", "rpc.example.com/RPC2"},
        {"https://rpc.example.com:8443/", "rpc.example.com:8443"},
        {"http://rpc.example.com/ping/?blog=1", "rpc.example.com/ping/?blog=1"},
    };
    for (const auto &[url, shown] : cases)
        EXPECT_EQ(pingService(QStringLiteral("P"), {}, QString::fromUtf8(url))->displayAddress(),
                  QString::fromUtf8(shown));
}

TEST(VLPingServiceTests, OnlyANewValueClearsBuiltInAndANewNameIsAnnounced)
{
    using Setter = std::function<void(VLPingService &, bool changed)>;
    // With changed set to false a setter is handed the value the service already holds, which must
    // leave the flag alone and announce nothing.
    const std::pair<const char *, Setter> setters[] = {
        {"name",
         [](VLPingService &s, bool changed) { s.setName(changed ? QStringLiteral("Other") : s.name()); }},
        {"url",
         [](VLPingService &s, bool changed) {
             s.setUrl(changed ? QUrl(QStringLiteral("http://other.example.com/")) : s.url());
         }},
        {"method",
         [](VLPingService &s, bool changed) {
             s.setMethodName(changed ? QStringLiteral("weblogUpdates.extendedPing") : s.methodName());
         }},
    };
    for (const auto &[field, set] : setters) {
        // Taken anew for each setter, because the previous round's service has lost its built-in
        // flag. The loader returns new objects on each call, so no change carries over.
        const auto service = VLPingService::builtInPingServices().first();
        int announced = 0;
        // Observes this one service only. The callback holds a reference to the local counter, so
        // the observer has to be removed before the round ends.
        const auto token = VLNotificationCenter::defaultCenter().addObserver(
            VLPingServiceNameDidChangeNotification, service.get(),
            [&](const VLNotification &) { ++announced; });
        set(*service, false);
        // The unchanged value is tried first; after a real change the flag would already be
        // cleared and this check would mean nothing.
        EXPECT_TRUE(service->isBuiltIn()) << field;
        EXPECT_EQ(announced, 0) << field;
        set(*service, true);
        EXPECT_FALSE(service->isBuiltIn()) << field;
        // Only the name has a notification here, so the count is 1 for "name" and 0 for "url" and
        // "method". Wrapping one side in std::string compares the text instead of two pointers.
        EXPECT_EQ(announced, field == std::string("name") ? 1 : 0) << field;
        VLNotificationCenter::defaultCenter().removeObserver(token);
    }
}

TEST(VLPingServiceTests, BuiltInServicesComeFromTheResource)
{
    // Has to exist before the services are loaded, so that messages written while reading the
    // resource are captured.
    VLLogCapture log;
    const auto services = VLPingService::builtInPingServices();
    EXPECT_TRUE(log.lines().isEmpty()) << log.lines().join(u'\n').toStdString();
    // An empty list would let the loop below pass without checking anything.
    ASSERT_FALSE(services.isEmpty());

    const auto again = VLPingService::builtInPingServices();
    // Fatal on a mismatch, since the loop uses the same index for both lists.
    ASSERT_EQ(again.size(), services.size());
    for (qsizetype i = 0; i < services.size(); ++i) {
        const auto &service = services.at(i);
        EXPECT_TRUE(service->isBuiltIn());
        EXPECT_FALSE(service->isEmpty());
        EXPECT_TRUE(service->url().scheme() == QLatin1String("https") ||
                    service->url().scheme() == QLatin1String("http"));
        // New objects every time, with the resource's identifiers.
        EXPECT_NE(again.at(i), service);
        EXPECT_EQ(again.at(i)->libraryObjectIdentifier(), service->libraryObjectIdentifier());
    }

    // A missing method is the default one; a URL that is not a string gives none.
    const auto made = VLPingService::initBuiltInServiceWithPropertyList(
        {{QStringLiteral("name"), QStringLiteral("P")},
         {QStringLiteral("identifier"), QStringLiteral("0F4E4B1A-6C33-4C6F-9A86-6E0F3E5C2D11")},
         {QStringLiteral("url"), qint64(7)}});
    // A built-in record gives its identifier under "identifier", while a stored service uses
    // "libraryObjectIdentifier". The identifier is taken over as given, not newly made.
    EXPECT_EQ(made->libraryObjectIdentifier(), QStringLiteral("0F4E4B1A-6C33-4C6F-9A86-6E0F3E5C2D11"));
    EXPECT_EQ(made->methodName(), QStringLiteral("weblogUpdates.ping"));
    EXPECT_TRUE(made->url().isEmpty());
    EXPECT_TRUE(made->isBuiltIn());
}

// The rows also fix the order of the checks. An untouched service passes although it has no URL,
// so emptiness is decided before the fields. The service without a name lacks a URL too, yet only
// the name is reported, so the name comes before the URL.
TEST(VLPingServiceTests, TheEditorNamesTheFirstMissingField)
{
    struct Case
    {
        const char *what;
        std::shared_ptr<VLPingService> service;
        const char *message; // none: the edit may go
        const char *information;
    };
    // A null method name is reported as missing, but a zero-length one goes through. No service at
    // all raises no alert either.
    const Case cases[] = {
        {"no service", nullptr, nullptr, nullptr},
        {"empty, without URL",
         pingService(QStringLiteral("New Ping Service"), VLPingService::DefaultMethodName, {}), nullptr,
         nullptr},
        {"no name", pingService({}, QStringLiteral("weblogUpdates.extendedPing"), {}), "No Name entered.",
         "Enter a descriptive name for this service."},
        {"no URL", pingService(QStringLiteral("P"), VLPingService::DefaultMethodName, {}), "No URL entered.",
         "Enter the URL for this service."},
        {"no method at all", pingService(QStringLiteral("P"), QString(), QStringLiteral("http://p.example/")),
         "No Method Name entered.", "Enter the method name for this service."},
        {"an empty method",
         pingService(QStringLiteral("P"), QStringLiteral(""), QStringLiteral("http://p.example/")), nullptr,
         nullptr},
        {"complete",
         pingService(QStringLiteral("P"), VLPingService::DefaultMethodName,
                     QStringLiteral("http://p.example/")),
         nullptr, nullptr},
    };
    for (const Case &c : cases) {
        const std::optional<VLAlert> alert = VLPingServiceCheck::alertForCommittingService(c.service.get());
        // Fatal on a mismatch, so that below an alert is compared only with a row that has texts;
        // the rows without an alert hold null pointers there.
        ASSERT_EQ(alert.has_value(), c.message != nullptr) << c.what;
        if (alert) {
            EXPECT_EQ(alert->messageText, QString::fromUtf8(c.message)) << c.what;
            EXPECT_EQ(alert->informativeText, QString::fromUtf8(c.information)) << c.what;
        }
    }
}

// The comparison is byte for byte, including both line breaks. Values carry no type element, which
// XML-RPC reads as a string, and a null string still takes its place as an empty value, so later
// parameters keep their position.
TEST(VLPingServiceTests, ARequestIsAFlatMethodCallOfEscapedStrings)
{
    const QByteArray body = VLPingRequest::bodyForMethod(
        QStringLiteral("weblogUpdates.extendedPing"),
        {QStringLiteral("Tom & Jerry <Live>"), QString(), QStringLiteral("http://x.example/?a=1&b=2")});
    EXPECT_EQ(body, QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                               "<methodCall><methodName>weblogUpdates.extendedPing</methodName><params>"
                               "<param><value>Tom &amp; Jerry &lt;Live&gt;</value></param>"
                               "<param><value/></param>"
                               "<param><value>http://x.example/?a=1&amp;b=2</value></param>"
                               "</params></methodCall>\n"));
}

// --- With a library: the feeds' side of the relation ---

class VLPingServiceLibraryTest : public VLLibraryTestFixture
{
protected:
    // Both feeds start without a link to the service, and the undo stack is emptied last, so that
    // nothing registered while building the library can be mistaken for the work of a test.
    void SetUp() override
    {
        VLLibraryTestFixture::SetUp();
        m_library = installNewLibrary(true);
        m_service = pingService(QStringLiteral("Ping-O"), VLPingService::DefaultMethodName,
                                QStringLiteral("http://rpc.example.com/"));
        m_library->addPingService(m_service);
        m_first = addFeed(*m_library->rootFolder());
        m_second = addFeed(*m_library->rootFolder());
        undoManager().removeAllActions();
    }

    // Gives the service's current record with only the feed list replaced, so restoring it changes
    // nothing but links unless a test puts in more keys.
    QVariantMap storedService(const QVariantList &inverseFeeds) const
    {
        QVariantMap stored = m_service->propertyListRepresentation();
        stored.insert(VLPingService::InverseFeedsKey, inverseFeeds);
        return stored;
    }

    std::shared_ptr<VLLibrary> m_library;
    std::shared_ptr<VLPingService> m_service;
    std::shared_ptr<VLFeed> m_first;
    std::shared_ptr<VLFeed> m_second;
};

TEST_F(VLPingServiceLibraryTest, InverseFeedsNameTheFeedsListingThisVeryService)
{
    // The twin equals the service by isEqual() but has another identifier. If feeds were matched
    // by equality, the second feed, which lists only the twin, would turn up under both services.
    const auto twin = pingService(m_service->name(), m_service->methodName(), m_service->url().toString());
    m_library->addPingService(twin);
    m_second->feedAttributes()->addPingService(twin);
    // Without feeds the key is still written, with an empty list; a missing key would give an
    // invalid QVariant and fail here.
    EXPECT_EQ(m_service->propertyListRepresentation().value(VLPingService::InverseFeedsKey), QVariantList());

    m_first->feedAttributes()->addPingService(m_service);
    EXPECT_EQ(m_service->propertyListRepresentation().value(VLPingService::InverseFeedsKey),
              QVariantList{m_first->libraryObjectIdentifier()});
    EXPECT_EQ(twin->propertyListRepresentation().value(VLPingService::InverseFeedsKey),
              QVariantList{m_second->libraryObjectIdentifier()});
}

TEST_F(VLPingServiceLibraryTest, RestoringLinksTheListedFeedsOnceWithoutUndoAndKeepsBuiltIn)
{
    m_first->feedAttributes()->addPingService(m_service);
    undoManager().removeAllActions();
    // Covers the kinds of entry a stored list may hold: a feed already linked, a feed named twice,
    // an identifier no feed has, and a value that is not a string. Out of these five entries two
    // links must remain, one for each feed.
    QVariantMap stored =
        storedService({m_first->libraryObjectIdentifier(), m_second->libraryObjectIdentifier(),
                       m_second->libraryObjectIdentifier(), QStringLiteral("UNKNOWN"), qint64(4)});
    stored.insert(QStringLiteral("name"), QStringLiteral("Renamed"));
    stored.insert(QStringLiteral("builtIn"), qint64(1));

    // Outside the library's own data a record may not re-point feeds.
    m_service->setValuesFromPropertyListRepresentation(stored);
    // The second feed is the one to look at, as the first was linked before the restore.
    EXPECT_TRUE(m_second->feedAttributes()->pingServices().isEmpty());
    {
        // Works through its lifetime, so it needs a name and a block of its own: the restore
        // inside runs as library data, and the permission ends at the closing brace.
        const VLLibraryDataScope libraryData;
        m_service->setValuesFromPropertyListRepresentation(stored);
    }
    const QList<std::shared_ptr<VLPingService>> once{m_service};
    EXPECT_EQ(m_first->feedAttributes()->pingServices(), once);
    EXPECT_EQ(m_second->feedAttributes()->pingServices(), once);
    // The stack was emptied after the first feed was linked, so an undoable action here could only
    // come from the restore.
    EXPECT_FALSE(undoManager().canUndo());
    EXPECT_EQ(m_service->name(), QStringLiteral("Renamed"));
    // Setting a new name by hand clears the built-in flag. A restore brings in a new name as well,
    // yet the stored flag must win.
    EXPECT_TRUE(m_service->isBuiltIn());
    // The stored list is never kept: it is written from the feeds.
    EXPECT_EQ(m_service->propertyListRepresentation().value(VLPingService::InverseFeedsKey),
              (QVariantList{m_first->libraryObjectIdentifier(), m_second->libraryObjectIdentifier()}));

    // The feed record's side: a service listed twice there is linked once too.
    QVariantMap record = m_second->feedAttributes()->propertyListRepresentation();
    // The feed's record refers to services by identifier, so restoring it has to look them up in
    // the library.
    record.insert(QStringLiteral("pingServices"),
                  QVariantList{m_service->libraryObjectIdentifier(), m_service->libraryObjectIdentifier()});
    m_second->feedAttributes()->setValuesFromPropertyListRepresentation(record);
    EXPECT_EQ(m_second->feedAttributes()->pingServices(), once);
}

TEST_F(VLPingServiceLibraryTest, AnEditSavesTheLibraryARestoreDoesNot)
{
    // Saves still queued from SetUp must finish before the file is deleted; a late one would write
    // it again and make the restore look like the cause.
    manager().operationQueue().waitUntilAllOperationsAreFinished();
    QFile::remove(dataFilePath());

    m_service->setValuesFromPropertyListRepresentation(storedService({}));
    // That the file is absent proves something only once the queue has run dry.
    manager().operationQueue().waitUntilAllOperationsAreFinished();
    EXPECT_FALSE(QFile::exists(dataFilePath()));

    m_service->setName(QStringLiteral("Edited"));
    manager().operationQueue().waitUntilAllOperationsAreFinished();
    const QJsonArray stored = VLTest::readPropertyListWithPython(dataFilePath())["pingServices"].toArray();
    // Searches by name instead of position, since the library may hold other services than the one
    // edited.
    EXPECT_TRUE(std::any_of(stored.begin(), stored.end(), [](const QJsonValue &service) {
        return service.toObject()["name"].toString() == QStringLiteral("Edited");
    }));
}

TEST(VLPingServiceTests, WritesBackEveryKeyItRead)
{
    // Holds an address and a null in their marked string forms, and a key the service does not
    // know. The unknown key must survive, so that data from elsewhere is not lost by loading and
    // saving.
    const QVariantMap stored = {
        {QStringLiteral("libraryObjectIdentifier"), QStringLiteral("5E3D1A02-7C84-4B0E-9F1D-2A6B3C4D5E6F")},
        {QStringLiteral("libraryObjectAppVersion"), qint64(372)},
        {QStringLiteral("name"), QStringLiteral("Ping-O")},
        {QStringLiteral("url"), QStringLiteral("$VLURL$ = http://rpc.example.com/RPC2")},
        {QStringLiteral("methodName"), QStringLiteral("$VLNULL$")},
        {QStringLiteral("builtIn"), qint64(1)},
        {QStringLiteral("futureKey"), QStringLiteral("kept")},
        {QStringLiteral("inverse.feeds"), QVariantList{}},
    };
    // Markers are translated before the service sees them: the "$VLURL$ = " prefix gives a QUrl
    // and "$VLNULL$" a null string. The last check runs the reverse translation.
    const auto service = VLLibraryObject::initWithPropertyListRepresentation<VLPingService>(
        VLLibraryObject::dictionaryFromPropertyListSerialization(stored));
    EXPECT_EQ(service->url(), QUrl(QStringLiteral("http://rpc.example.com/RPC2")));
    // Null must stay null and not fall back to the default method, unlike the built-in record
    // above, where the key is missing altogether.
    EXPECT_TRUE(service->methodName().isNull());
    EXPECT_TRUE(service->isBuiltIn());
    // Compares whole maps, so an added key fails just as a lost or altered one does.
    EXPECT_EQ(VLLibraryObject::dictionaryForPropertyListSerialization(service->propertyListRepresentation()),
              stored);
}

// --- Sending, against the ping peer ---

const QByteArray FeedFile = R"(<?xml version="1.0" encoding="UTF-8"?>
<rss version="2.0"><channel><title>Tom &amp; Jerry &lt;Live&gt;</title><link>https://example.com/show?a=1&amp;b=2</link>
<description>Episodes</description></channel></rss>
)";

class VLPingSendingTest : public VLLibraryTestFixture
{
protected:
    // One peer serves the whole suite. If it cannot start, the reason is kept and SetUp() fails
    // each test with it.
    static void SetUpTestSuite()
    {
        s_peer = new VLPingPeer;
        QString problem;
        if (!s_peer->start(&problem))
            s_problem = problem;
    }

    static void TearDownTestSuite()
    {
        delete s_peer;
        s_peer = nullptr;
    }

    void SetUp() override
    {
        // A fatal failure here leaves SetUp() and keeps the test body from running against a peer
        // that never started.
        ASSERT_TRUE(s_problem.isEmpty()) << s_problem.toStdString();
        VLLibraryTestFixture::SetUp();
        m_library = installNewLibrary(true);
        m_feed = placedFeed(*makeFolder(*m_library, QStringLiteral("Shows")), QStringLiteral("show.xml"),
                            FeedFile);
        // This address is the last parameter of both kinds of ping; without it the feed is not
        // pinged at all.
        m_feed->feedAttributes()->setSourceURL(QUrl(QStringLiteral("http://127.0.0.1/feeds/show.xml")));
        // Log and peer outlive a single test, so both marks are taken at the end of the set-up,
        // when the preparation has written what it had to write.
        m_logStart = log().text().size();
        m_requestsBefore = s_peer->requests().size();
    }

    void TearDown() override
    {
        // One test turns this on. If it stayed set, later tests would find whole requests in the
        // log where they expect single lines. TearDown runs after a failed test as well.
        VLUserDefaults::standardUserDefaults().removeObjectForKey(QStringLiteral("ServerDebug"));
        VLLibraryTestFixture::TearDown();
    }

    static VLPublishLogController &log() { return VLPublishLogController::sharedLogController(); }

    // Sends the pings and waits until each has written its last line.
    static void sendPings(const QList<std::shared_ptr<VLPingService>> &services,
                          const std::shared_ptr<VLFeed> &feed)
    {
        // Read before the first send, because a ping may be finished before the loop ends. With 5
        // handled earlier and two services, the wait lasts until the count reaches 7. Failed and
        // skipped pings must count too, as tests for those wait here as well. A timeout leaves
        // only this function; the calling test goes on to its own checks.
        const quint64 before = VLPingService::handledPingCount();
        for (const auto &service : services)
            service->sendPingForFeed(feed);
        ASSERT_TRUE(
            VLTest::waitUntil([&] { return VLPingService::handledPingCount() >= before + services.size(); },
                              std::chrono::seconds(30)))
            << s_peer->logs().toStdString();
    }

    // A message that spans several lines comes back as several entries, and blank lines are
    // dropped.
    QStringList loggedLines() const { return log().text().mid(m_logStart).split(u'\n', Qt::SkipEmptyParts); }

    QList<VLPingPeer::Request> newRequests() const { return s_peer->requests().mid(m_requestsBefore); }

    // Static because the suite's set-up and tear-down are static functions; created and deleted
    // there, not by a test.
    inline static VLPingPeer *s_peer = nullptr;
    inline static QString s_problem;
    std::shared_ptr<VLLibrary> m_library;
    std::shared_ptr<VLFeed> m_feed;
    // A character position in the log text, not a line number.
    qsizetype m_logStart = 0;
    qsizetype m_requestsBefore = 0;
};

TEST_F(VLPingSendingTest, AnAcceptedPingWritesOnlyItsSendingLine)
{
    const auto ping =
        pingService(QStringLiteral("Plain"), QStringLiteral("weblogUpdates.ping"), s_peer->url().toString());
    const auto extended = pingService(QStringLiteral("Extended"),
                                      QStringLiteral("weblogUpdates.extendedPing"), s_peer->url().toString());
    sendPings({ping, extended}, m_feed);

    // The sending lines are expected in the order of the calls, while the order in which the
    // requests arrive is left open.
    EXPECT_EQ(loggedLines(), (QStringList{QStringLiteral("Sending Ping to Plain"),
                                          QStringLiteral("Sending Ping to Extended")}));
    const QList<VLPingPeer::Request> requests = newRequests();
    ASSERT_EQ(requests.size(), 2);
    // The peer answers a wrong parameter count with a fault, which would have been logged above.
    QByteArrayList bodies{requests.at(0).body, requests.at(1).body};
    // Sorting makes the arrival order irrelevant: the two bodies first differ in the method name,
    // and "extendedPing" sorts before "ping".
    std::sort(bodies.begin(), bodies.end());
    // The extended call sends title, link, link again and feed address. The title is decoded from
    // the feed file and escaped anew, so "&amp;" must not turn into "&amp;amp;".
    EXPECT_EQ(bodies.at(0), QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<methodCall>"
                                       "<methodName>weblogUpdates.extendedPing</methodName><params>"
                                       "<param><value>Tom &amp; Jerry &lt;Live&gt;</value></param>"
                                       "<param><value>https://example.com/show?a=1&amp;b=2</value></param>"
                                       "<param><value>https://example.com/show?a=1&amp;b=2</value></param>"
                                       "<param><value>http://127.0.0.1/feeds/show.xml</value></param>"
                                       "</params></methodCall>\n"));
    // The plain call has two parameters only, the title and the feed address.
    EXPECT_EQ(bodies.at(1), QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<methodCall>"
                                       "<methodName>weblogUpdates.ping</methodName><params>"
                                       "<param><value>Tom &amp; Jerry &lt;Live&gt;</value></param>"
                                       "<param><value>http://127.0.0.1/feeds/show.xml</value></param>"
                                       "</params></methodCall>\n"));
    for (const VLPingPeer::Request &request : requests)
        EXPECT_EQ(request.contentType, QByteArray("text/xml"));
}

TEST_F(VLPingSendingTest, AnExtendedPingForAFeedWithoutALinkSendsEmptyLinks)
{
    const auto linkless =
        placedFeed(*makeFolder(*m_library, QStringLiteral("Other")), QStringLiteral("linkless.xml"),
                   "<rss version=\"2.0\"><channel><title>Quiet</title>"
                   "<description>Episodes</description></channel></rss>");
    linkless->feedAttributes()->setSourceURL(QUrl(QStringLiteral("http://127.0.0.1/feeds/linkless.xml")));
    const auto extended = pingService(QStringLiteral("Extended"),
                                      QStringLiteral("weblogUpdates.extendedPing"), s_peer->url().toString());
    sendPings({extended}, linkless);

    // The peer answers anything but four strings with a fault, which would be logged as a failure.
    EXPECT_EQ(loggedLines(), QStringList{QStringLiteral("Sending Ping to Extended")});
    const QList<VLPingPeer::Request> requests = newRequests();
    ASSERT_EQ(requests.size(), 1);
    // Both links stay in place as empty values. Leaving them out would send two parameters instead
    // of four and move the feed address to second place.
    EXPECT_EQ(requests.first().body.toStdString(),
              std::string("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<methodCall>"
                          "<methodName>weblogUpdates.extendedPing</methodName><params>"
                          "<param><value>Quiet</value></param>"
                          "<param><value/></param>"
                          "<param><value/></param>"
                          "<param><value>http://127.0.0.1/feeds/linkless.xml</value></param>"
                          "</params></methodCall>\n"));
}

TEST_F(VLPingSendingTest, WithServerDebugTheRequestAndTheAnswerAreLogged)
{
    // TearDown() removes this setting again.
    VLUserDefaults::standardUserDefaults().setObject(true, QStringLiteral("ServerDebug"));
    const auto service =
        pingService(QStringLiteral("Plain"), VLPingService::DefaultMethodName, s_peer->url().toString());
    sendPings({service}, m_feed);

    // Taken as raw text, because the messages span lines and the checks below include the line
    // breaks that loggedLines() would split at.
    const QString logged = log().text().mid(m_logStart);
    // Built with the request functions instead of a literal, as the exact bytes are checked
    // elsewhere; here it matters that the log shows the same body.
    const QString body = QString::fromUtf8(VLPingRequest::bodyForMethod(
        service->methodName(), VLPingRequest::parametersForFeed(service->methodName(), *m_feed)));
    // Both values go into one arg() call, which replaces the markers in a single pass, so a
    // percent sign in the address cannot be taken for a marker.
    EXPECT_TRUE(logged.startsWith(
        QStringLiteral("Sending Ping to Plain: POST %1:\n%2\n").arg(s_peer->url().toString(), body)))
        << logged.toStdString();
    EXPECT_TRUE(logged.contains(
        QStringLiteral("Ping: Plain XML-RPC Response:\n<?xml version='1.0'?>\n<methodResponse>")))
        << logged.toStdString();
    EXPECT_TRUE(logged.contains(QStringLiteral("Thanks for the ping.")));
    EXPECT_FALSE(logged.contains(QStringLiteral("Failed")));
}

TEST_F(VLPingSendingTest, ARefusedOrUndeliveredPingIsLoggedAsAFailure)
{
    struct Case
    {
        const char *name;
        QUrl url;
        const char *reason;
        // Whether a request shows up at the peer. A bad answer still counts as reaching it; a
        // closed port, another scheme or a missing URL does not.
        bool reachesPeer;
    };
    const Case cases[] = {
        {"Flerror", s_peer->url(VLPingPeer::Answer::Flerror), "The service refused the ping: Ping refused",
         true},
        {"Fault", s_peer->url(VLPingPeer::Answer::Fault), "The service answered with fault 4: No such weblog",
         true},
        {"Status", s_peer->url(VLPingPeer::Answer::Status500), "The server answered with HTTP status 500.",
         true},
        {"Garbage", s_peer->url(VLPingPeer::Answer::NotXML), "The answer is not an XML-RPC response.", true},
        {"Closed", s_peer->closedPortURL(), "Connection refused", false},
        {"FTP", QUrl(QStringLiteral("ftp://127.0.0.1/ok")),
         "Only http and https URLs can be pinged: ftp://127.0.0.1/ok", false},
        {"File", QUrl(QStringLiteral("file:///etc/hosts")),
         "Only http and https URLs can be pinged: file:///etc/hosts", false},
        {"Nowhere", QUrl(), "The service has no URL.", false},
    };
    QList<std::shared_ptr<VLPingService>> services;
    for (const Case &c : cases)
        services.append(
            pingService(QString::fromUtf8(c.name), VLPingService::DefaultMethodName, c.url.toString()));
    // The pings are sent together, so their failures may be logged in any order. Each is therefore
    // found by the service name in its prefix.
    sendPings(services, m_feed);

    const QStringList lines = loggedLines();
    // Adds up to 4 with this table: the refusal, the fault, the HTTP status and the answer that is
    // not XML.
    int reaching = 0;
    for (const Case &c : cases) {
        reaching += c.reachesPeer ? 1 : 0;
        const QString failure =
            QStringLiteral("Ping Service %1 Failed. Error:").arg(QString::fromUtf8(c.name));
        const auto line = std::find_if(lines.cbegin(), lines.cend(),
                                       [&](const QString &logged) { return logged.startsWith(failure); });
        // Must be fatal, since the next check dereferences the iterator.
        ASSERT_NE(line, lines.cend()) << c.name << "\n" << lines.join(u'\n').toStdString();
        EXPECT_TRUE(line->contains(QString::fromUtf8(c.reason))) << line->toStdString();
    }
    // An exact count, so neither a repeated request nor one for an address that should be turned
    // down goes unnoticed.
    EXPECT_EQ(newRequests().size(), reaching);
}

TEST_F(VLPingSendingTest, AFeedWithoutTitleOrAddressIsNotPinged)
{
    const auto untitled =
        placedFeed(*makeFolder(*m_library, QStringLiteral("Other")), QStringLiteral("untitled.xml"),
                   "<rss version=\"2.0\"><channel><title></title></channel></rss>");
    untitled->feedAttributes()->setSourceURL(QUrl(QStringLiteral("http://127.0.0.1/feeds/untitled.xml")));
    // This feed keeps its title and loses only its address, the opposite of the untitled one, so
    // each condition is tested by itself.
    m_feed->feedAttributes()->setSourceURL(QUrl());
    const auto service =
        pingService(QStringLiteral("Plain"), VLPingService::DefaultMethodName, s_peer->url().toString());

    // The null pointer stands for no feed at all and must give the same message.
    for (const auto &feed : {untitled, m_feed, std::shared_ptr<VLFeed>()}) {
        // Moved forward in each round, so that only the line of the current feed is compared.
        m_logStart = log().text().size();
        sendPings({service}, feed);
        EXPECT_EQ(loggedLines(),
                  QStringList{QStringLiteral(
                      "Unable to send Ping to Plain because the feed doesn't have a title or feed URL")});
    }
    // The request mark still dates from SetUp(), so this covers all three rounds.
    EXPECT_TRUE(newRequests().isEmpty());
}

} // namespace
