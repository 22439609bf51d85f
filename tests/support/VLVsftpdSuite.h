#pragma once

#include "VLVsftpdServer.h"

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

    static inline std::unique_ptr<VLVsftpdServer> s_ftp;
    static inline QString s_problem;
};
