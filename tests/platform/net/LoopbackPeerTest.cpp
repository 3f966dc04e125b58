/*
 * Checks that the owner of the far end of a loopback TCP connection can be looked up, first
 * against live sockets and the kernel's own table, then against fixed table text. The live test
 * holds both ends in one process, so the expected owner is known without a second user. The text
 * test feeds rows straight to the parser, which covers rows a live kernel cannot be made to show
 * on demand.
 */
#include "platform/net/LoopbackPeer.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace dioravel;

namespace {

sockaddr_in loopback(std::uint16_t port)
{
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

TEST(LoopbackPeer, FindsTheOwnerOfTheOtherEnd)
{
    int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in local = loopback(0);
    socklen_t length = sizeof local;
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&local), sizeof local), 0);
    ASSERT_EQ(::listen(listener, 1), 0);
    // Port 0 let the kernel choose a free port at bind. getsockname writes that port back into
    // local, which both the connect and the lookup below need.
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&local), &length), 0);
    int client = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_EQ(::connect(client, reinterpret_cast<sockaddr*>(&local), sizeof local), 0);
    sockaddr_in peer {};
    length = sizeof peer;
    int accepted = ::accept(listener, reinterpret_cast<sockaddr*>(&peer), &length);
    ASSERT_GE(accepted, 0);

    EXPECT_EQ(loopbackPeerOwner(peer, local), ::geteuid());
    sockaddr_in nobody = peer;
    // Flipping the lowest bit in host byte order gives the neighbouring port, so 48000 would
    // become 48001.
    nobody.sin_port = htons(ntohs(peer.sin_port) ^ 1);
    EXPECT_EQ(loopbackPeerOwner(nobody, local), std::nullopt) << "a socket the kernel does not list";
    for (int fd : { accepted, client, listener })
        ::close(fd);
}

TEST(LoopbackPeer, ReadsTheSocketTable)
{
    // As /proc/net/tcp writes it: 127.0.0.1:48000 -> 127.0.0.1:8080 owned by 1001, and the
    // server's own end of it owned by 1000.
    constexpr std::string_view table
        = "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode\n"
          "   0: 0100007F:1F90 00000000:0000 0A 00000000:00000000 00:00000000 00000000  1000        0 1 1 0 100 0 0 10 0\n"
          "   1: 0100007F:1F90 0100007F:BB80 01 00000000:00000000 00:00000000 00000000  1000        0 2 1 0 20 4 30 10 -1\n"
          "   2: 0100007F:BB80 0100007F:1F90 01 00000000:00000000 00:00000000 00000000  1001        0 3 1 0 20 4 30 10 -1\n";
    // 8080 is 1F90 and 48000 is BB80 in hex. The client's row has BB80 on the left and 1F90 on the
    // right; the server's own row is the mirror image, and matching it by mistake would give 1000
    // instead of 1001.
    const sockaddr_in server = loopback(8080);
    struct Case {
        const char* what;
        std::string_view table;
        std::uint16_t peerPort;
        std::optional<uid_t> owner;
    } cases[] = {
        { "the client's end", table, 48000, 1001 },
        { "a port nobody holds", table, 48001, std::nullopt },
        { "a socket its program closed, listed as root's", "head\n   2: 0100007F:BB80 0100007F:1F90 05 0:0 00:0 0 0 0 0\n", 48000,
            std::nullopt },
        { "an empty table", "", 48000, std::nullopt },
        { "a line cut short", "head\n   2: 0100007F:BB80 0100007F:1F90 01\n", 48000, std::nullopt },
        { "a uid that is no number", "head\n   2: 0100007F:BB80 0100007F:1F90 01 0:0 00:0 0 10x1 0 3\n", 48000, std::nullopt },
    };
    for (const Case& c : cases)
        EXPECT_EQ(ownerInSocketTable(c.table, loopback(c.peerPort), server), c.owner) << c.what;
}

}
