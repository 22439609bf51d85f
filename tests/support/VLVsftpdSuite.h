#pragma once

#include "VLVsftpdServer.h"

#include "servers/VLFTPServer.h"

#include <gtest/gtest.h>

#include <memory>

// A test suite that shares one plain vsftpd, started before its first test and killed after its last. A
// server that did not start fails each test with the reason, through requireServer() in SetUp.
template <typename Base = ::testing::Test> class VLVsftpdSuite : public Base
{
protected:
    static void SetUpTestSuite()
    {
        s_ftp = std::make_unique<VLVsftpdServer>(VLVsftpdServer::Security::Plain);
        s_problem.clear();
        s_ftp->start(&s_problem);
    }

    static void TearDownTestSuite() { s_ftp.reset(); }

    static void requireServer() { ASSERT_TRUE(s_problem.isEmpty()) << s_problem.toStdString(); }

    // A record named "Studio" for the anonymous account, passive, on the shared server unless another port
    // is given, its password kept out of the secret store.
    static std::shared_ptr<VLFTPServer> studioRecord(const QString &sitePath, quint16 port = 0)
    {
        auto record = VLFTPServer::FTPServer();
        record->setSavePassword(false);
        record->setName(QStringLiteral("Studio"));
        record->setAddress(QStringLiteral("127.0.0.1"));
        record->setPort(port ? port : s_ftp->port());
        record->setUserName(QStringLiteral("anonymous"));
        record->setPassword(QStringLiteral("publisher@example.com"));
        record->setUsePassiveMode(true);
        record->setPath(sitePath);
        return record;
    }

    static inline std::unique_ptr<VLVsftpdServer> s_ftp;
    static inline QString s_problem;
};
