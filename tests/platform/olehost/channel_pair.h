#pragma once
// A client and a host channel over one socket pair and one shared memory,
// both in this process.

#include "platform/olehost/host_channel.h"

#include <gtest/gtest.h>

#include <memory>
#include <sys/socket.h>
#include <unistd.h>

namespace scribane::olehost::testing {

struct ChannelPair {
    ChannelPair()
    {
        int pair[2];
        EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
        clientFd = pair[0];
        hostFd = pair[1];
        int memory = -1;
        client = HostChannel::shared(clientFd, memory);
        host = HostChannel::adopt(hostFd, memory);
        ::close(memory);
    }
    ~ChannelPair()
    {
        client.reset();
        host.reset();
        if (clientFd >= 0)
            ::close(clientFd);
        if (hostFd >= 0)
            ::close(hostFd);
    }
    ChannelPair(const ChannelPair&) = delete;
    ChannelPair& operator=(const ChannelPair&) = delete;

    int clientFd = -1;
    int hostFd = -1;
    std::unique_ptr<HostChannel> client;
    std::unique_ptr<HostChannel> host;
};

} // namespace scribane::olehost::testing
