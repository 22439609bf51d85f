#pragma once

#include <QString>

#include <gtest/gtest.h>

// A test fixture whose suite shares one peer, made from the arguments: started before the suite's first
// test, stopped after its last.
template <typename Base, typename Peer, auto... peerArguments> class VLPeerSuite : public Base
{
protected:
    static void SetUpTestSuite()
    {
        s_peer = new Peer(peerArguments...);
        QString problem;
        if (!s_peer->start(&problem))
            FAIL() << problem.toStdString();
    }
    static void TearDownTestSuite()
    {
        delete s_peer;
        s_peer = nullptr;
    }

    inline static Peer *s_peer = nullptr;
};
