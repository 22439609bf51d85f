#include "servers/VLAmazonS3Server.h"
#include "servers/VLFTPServer.h"
#include "servers/VLFileServer.h"
#include "servers/VLMobileMeServer.h"
#include "servers/VLServer.h"
#include "servers/VLWebDAVServer.h"

#include "platform/VLLog.h"

#include <gtest/gtest.h>

#include <typeinfo>

namespace {

// A server record in its stored form, as another installation writes it: keys of kinds this version has
// no fields for yet, the feed relations kept on the server's side, and null markers.
QVariantMap storedServer(qint64 protocol)
{
    return {
        {QStringLiteral("libraryObjectIdentifier"), QStringLiteral("3F2504E0-4F89-11D3-9A0C-0305E82C3301")},
        {QStringLiteral("libraryObjectAppVersion"), qint64(372)},
        {QStringLiteral("name"), QStringLiteral("Studio Site")},
        {QStringLiteral("userName"), QStringLiteral("ada")},
        {QStringLiteral("path"), QStringLiteral("/var/www")},
        {QStringLiteral("protocol"), protocol},
        {QStringLiteral("webAddress"), QStringLiteral("$VLURL$ = https://example.com/podcast/")},
        {QStringLiteral("savePassword"), false},
        {QStringLiteral("defaultFeedsPath"), QStringLiteral("feeds")},
        {QStringLiteral("defaultImagesPath"), QStringLiteral("$VLNULL$")},
        {QStringLiteral("defaultEnclosuresPath"), QStringLiteral("media")},
        {QStringLiteral("inverse.feeds.feedAttributes.server"),
         QVariantList{QStringLiteral("9C5B94B1-35AD-49BB-B118-8E8FC24ABF80")}},
        {QStringLiteral("bucket"), QStringLiteral("media")},
        {QStringLiteral("customURL"), QStringLiteral("$VLNULL$")},
        {QStringLiteral("addressURL"), QStringLiteral("$VLURL$ = https://dav.example.com/site/")},
        {QStringLiteral("generateSecureURLs"), true},
    };
}

std::shared_ptr<VLServer> serverFromStoredForm(const QVariantMap &stored)
{
    return VLServer::initWithPropertyListRepresentation(
        VLLibraryObject::dictionaryFromPropertyListSerialization(stored));
}

TEST(VLServerTests, FactoryMakesTheRecordClassOfEachProtocol)
{
    struct Case
    {
        qint64 protocol;
        const std::type_info &type;
    };
    const Case cases[] = {
        {VLServerProtocolFTP, typeid(VLFTPServer)},
        {VLServerProtocolSFTP, typeid(VLFTPServer)},
        {VLServerProtocolFTPOverTLS, typeid(VLFTPServer)},
        {VLServerProtocolFileExport, typeid(VLFileServer)},
        {VLServerProtocolAmazonS3, typeid(VLAmazonS3Server)},
        {VLServerProtocolWebDAV, typeid(VLWebDAVServer)},
    };
    for (const Case &c : cases) {
        const auto server = serverFromStoredForm(storedServer(c.protocol));
        ASSERT_TRUE(server) << c.protocol;
        EXPECT_EQ(typeid(*server), c.type) << c.protocol;
        EXPECT_EQ(server->protocol(), c.protocol);
        EXPECT_EQ(server->libraryObjectIdentifier(), QStringLiteral("3F2504E0-4F89-11D3-9A0C-0305E82C3301"));
        EXPECT_EQ(server->name(), QStringLiteral("Studio Site"));
        EXPECT_EQ(server->userName(), QStringLiteral("ada"));
        EXPECT_EQ(server->webAddress(), QUrl(QStringLiteral("https://example.com/podcast/")));
        EXPECT_EQ(server->defaultImagesPath(), QString());
    }
}

TEST(VLServerTests, FactoryRefusesMobileMeAndUnknownProtocols)
{
    for (const qint64 protocol : {qint64(VLServerProtocolMobileMe), qint64(7), qint64(-1)}) {
        VLLogCapture log;
        EXPECT_FALSE(serverFromStoredForm(storedServer(protocol))) << protocol;
        EXPECT_TRUE(
            log.contains(QStringLiteral("Cannot create server for protocol: %1").arg(quint32(protocol))))
            << log.lines().join(u'\n').toStdString();
    }
}

TEST(VLServerTests, FactoryTakesAMissingProtocolAsFTP)
{
    QVariantMap stored = storedServer(0);
    stored.remove(QStringLiteral("protocol"));
    const auto server = serverFromStoredForm(stored);
    ASSERT_TRUE(server);
    EXPECT_EQ(typeid(*server), typeid(VLFTPServer));
}

TEST(VLServerTests, EveryRecordWritesBackEveryKeyItRead)
{
    for (const qint64 protocol : {qint64(VLServerProtocolSFTP), qint64(VLServerProtocolFileExport),
                                  qint64(VLServerProtocolAmazonS3), qint64(VLServerProtocolWebDAV)}) {
        const QVariantMap stored = storedServer(protocol);
        const auto server = serverFromStoredForm(stored);
        ASSERT_TRUE(server);
        EXPECT_EQ(
            VLLibraryObject::dictionaryForPropertyListSerialization(server->propertyListRepresentation()),
            stored)
            << protocol;
    }
}

TEST(VLServerTests, ChangedFieldsAreWrittenOverTheKeptOnes)
{
    const auto server = serverFromStoredForm(storedServer(VLServerProtocolFileExport));
    server->setName(QStringLiteral("Archive"));
    server->setWebAddress(QUrl());
    const QVariantMap written =
        VLLibraryObject::dictionaryForPropertyListSerialization(server->propertyListRepresentation());
    EXPECT_EQ(written.value(QStringLiteral("name")), QStringLiteral("Archive"));
    EXPECT_EQ(written.value(QStringLiteral("webAddress")), VLLibraryObject::NullMarker);
    EXPECT_EQ(written.value(QStringLiteral("bucket")), QStringLiteral("media"));
}

TEST(VLServerTests, ValuesOfTheWrongKindAreSkipped)
{
    QVariantMap stored = storedServer(VLServerProtocolFTP);
    stored.insert(QStringLiteral("name"), qint64(12));
    stored.insert(QStringLiteral("userName"), QVariantList{QStringLiteral("ada")});
    const auto server = serverFromStoredForm(stored);
    ASSERT_TRUE(server);
    EXPECT_EQ(server->name(), QString());
    EXPECT_EQ(server->userName(), QString());
    EXPECT_EQ(server->webAddress(), QUrl(QStringLiteral("https://example.com/podcast/")));
}

TEST(VLServerTests, NewRecordsOfEachKindCarryTheirProtocol)
{
    EXPECT_EQ(VLLibraryObject::create<VLFTPServer>()->protocol(), VLServerProtocolFTP);
    EXPECT_EQ(VLLibraryObject::create<VLFileServer>()->protocol(), VLServerProtocolFileExport);
    EXPECT_EQ(VLLibraryObject::create<VLAmazonS3Server>()->protocol(), VLServerProtocolAmazonS3);
    EXPECT_EQ(VLLibraryObject::create<VLWebDAVServer>()->protocol(), VLServerProtocolWebDAV);
    const auto mobileMe = VLLibraryObject::create<VLMobileMeServer>();
    EXPECT_EQ(mobileMe->protocol(), VLServerProtocolMobileMe);
    mobileMe->setUserName(QStringLiteral("user1"));
    EXPECT_EQ(mobileMe->userName(), QStringLiteral("user1"));
    EXPECT_EQ(mobileMe->name(), QString());
}

} // namespace
