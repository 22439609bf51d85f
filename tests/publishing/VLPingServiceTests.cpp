#include "publishing/VLPingService.h"

#include "platform/VLLog.h"

#include <gtest/gtest.h>

namespace {

std::shared_ptr<VLPingService> pingService(const QString &name, const QString &methodName, const QString &url)
{
    auto service = VLLibraryObject::create<VLPingService>();
    service->setName(name);
    service->setMethodName(methodName);
    service->setUrl(QUrl(url));
    return service;
}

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
        EXPECT_NE(c.other->libraryObjectIdentifier(), service->libraryObjectIdentifier());
        EXPECT_EQ(service->isEqual(*c.other), c.equal) << c.what;
        EXPECT_EQ(c.other->isEqual(*service), c.equal) << c.what;
    }
    EXPECT_TRUE(service->isEqual(*service));
}

TEST(VLPingServiceTests, ANewServiceHasTheDefaultMethod)
{
    const auto service = VLLibraryObject::create<VLPingService>();
    EXPECT_EQ(service->methodName(), QStringLiteral("weblogUpdates.ping"));
    EXPECT_FALSE(service->isBuiltIn());
}

TEST(VLPingServiceTests, WritesBackEveryKeyItRead)
{
    const QVariantMap stored = {
        {QStringLiteral("libraryObjectIdentifier"), QStringLiteral("5E3D1A02-7C84-4B0E-9F1D-2A6B3C4D5E6F")},
        {QStringLiteral("libraryObjectAppVersion"), qint64(372)},
        {QStringLiteral("name"), QStringLiteral("Ping-O")},
        {QStringLiteral("url"), QStringLiteral("$VLURL$ = http://rpc.example.com/RPC2")},
        {QStringLiteral("methodName"), QStringLiteral("$VLNULL$")},
        {QStringLiteral("builtIn"), qint64(1)},
        {QStringLiteral("inverse.feeds"),
         QVariantList{QStringLiteral("9C5B94B1-35AD-49BB-B118-8E8FC24ABF80")}},
    };
    const auto service = VLLibraryObject::initWithPropertyListRepresentation<VLPingService>(
        VLLibraryObject::dictionaryFromPropertyListSerialization(stored));
    EXPECT_EQ(service->url(), QUrl(QStringLiteral("http://rpc.example.com/RPC2")));
    EXPECT_TRUE(service->isBuiltIn());
    EXPECT_EQ(VLLibraryObject::dictionaryForPropertyListSerialization(service->propertyListRepresentation()),
              stored);
}

TEST(VLPingServiceTests, BuiltInServicesComeFromTheResource)
{
    VLLogCapture log;
    // The resource holds no services yet; it must still be found and read.
    EXPECT_TRUE(VLPingService::builtInPingServices().isEmpty());
    EXPECT_TRUE(log.lines().isEmpty()) << log.lines().join(u'\n').toStdString();
}

} // namespace
