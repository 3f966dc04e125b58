/*
 * Finds the user who owns the far end of a loopback TCP connection. It asks the kernel over
 * netlink for that one socket and searches the text of /proc/net/tcp only when the query brings no
 * usable reply. A reply that the socket is unknown or already closed is final and gives no owner.
 * Nothing is kept between calls.
 */
#include "platform/net/LoopbackPeer.h"

#include <array>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace dioravel {

namespace {

// The difference between the last two decides the fallback: unknown is the kernel's own reply and
// ends the lookup, while unsupported sends it to the table.
enum class Asked { answered,
    unknown,
    unsupported };

struct DiagAnswer {
    // Starts as unsupported so that a failed socket, send or receive falls back to the table
    // without further code.
    Asked asked = Asked::unsupported;
    uid_t owner = 0;
};

// One exact query for the socket whose own end is `peer` and whose other end is `local`.
DiagAnswer askKernel(const sockaddr_in& peer, const sockaddr_in& local)
{
    int fd = ::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG);
    if (fd < 0)
        return {};
    struct {
        nlmsghdr header;
        inet_diag_req_v2 request;
    } query {};
    query.header.nlmsg_len = sizeof query;
    query.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
    query.header.nlmsg_flags = NLM_F_REQUEST;
    query.request.sdiag_family = AF_INET;
    query.request.sdiag_protocol = IPPROTO_TCP;
    // Every TCP state is accepted, so a socket that is already shutting down is found too.
    query.request.idiag_states = ~0u;
    // The peer's address is the source because the query is for the peer's own socket, not the
    // accepted one. Ports and addresses stay in network order, as sockaddr_in holds them.
    query.request.id.idiag_sport = peer.sin_port;
    query.request.id.idiag_dport = local.sin_port;
    query.request.id.idiag_src[0] = peer.sin_addr.s_addr;
    query.request.id.idiag_dst[0] = local.sin_addr.s_addr;
    // No cookie is known, so the kernel matches by addresses and ports alone.
    query.request.id.idiag_cookie[0] = INET_DIAG_NOCOOKIE;
    query.request.id.idiag_cookie[1] = INET_DIAG_NOCOOKIE;
    sockaddr_nl kernel {};
    kernel.nl_family = AF_NETLINK;
    DiagAnswer answer;
    alignas(nlmsghdr) std::array<char, 1024> reply {};
    if (::sendto(fd, &query, sizeof query, 0, reinterpret_cast<sockaddr*>(&kernel), sizeof kernel) == ssize_t(sizeof query)) {
        ssize_t got;
        do
            got = ::recv(fd, reply.data(), reply.size(), 0);
        while (got < 0 && errno == EINTR);
        auto* header = reinterpret_cast<const nlmsghdr*>(reply.data());
        // The length is checked before any header field is read, and each branch below checks that
        // its own payload fits.
        if (got >= ssize_t(sizeof(nlmsghdr)) && NLMSG_OK(header, std::size_t(got))) {
            if (header->nlmsg_type == SOCK_DIAG_BY_FAMILY && header->nlmsg_len >= NLMSG_LENGTH(sizeof(inet_diag_msg))) {
                auto* socket = static_cast<const inet_diag_msg*>(NLMSG_DATA(header));
                // Inode 0 marks a socket its program has closed; its uid would read as root's, so
                // it must not count as an owner.
                if (socket->idiag_inode == 0)
                    answer.asked = Asked::unknown;
                else
                    answer = { Asked::answered, uid_t(socket->idiag_uid) };
            } else if (header->nlmsg_type == NLMSG_ERROR && header->nlmsg_len >= NLMSG_LENGTH(sizeof(nlmsgerr))) {
                // Netlink carries errors as negative errno values: -ENOENT means there is no such
                // socket, and any other error leaves the reply unsupported.
                int error = -static_cast<const nlmsgerr*>(NLMSG_DATA(header))->error;
                answer.asked = error == ENOENT ? Asked::unknown : Asked::unsupported;
            }
        }
    }
    ::close(fd);
    return answer;
}

// A socket its program has closed (waiting out its last packets) has no file, and the kernel lists
// it as root's.
constexpr std::string_view closedInode = "0";

// "0100007F:1F90" as /proc/net/tcp writes an address: the bytes as they lie in memory, in hex.
std::string tableAddress(const sockaddr_in& address)
{
    // Eight digits, a colon, four digits and the terminator take 14 of the 16 bytes.
    char text[16];
    std::snprintf(text, sizeof text, "%08X:%04X", unsigned(address.sin_addr.s_addr), unsigned(ntohs(address.sin_port)));
    return text;
}

}

std::optional<uid_t> ownerInSocketTable(std::string_view table, const sockaddr_in& peer, const sockaddr_in& local)
{
    // The row wanted is the peer's, so the peer's address is sought in the local column and ours
    // in the remote one.
    const std::string own = tableAddress(peer);
    const std::string other = tableAddress(local);
    std::istringstream lines { std::string(table) };
    std::string line;
    std::getline(lines, line); // the column names
    while (std::getline(lines, line)) {
        // sl local remote st tx:rx tr:when retrnsmt uid ...
        std::istringstream fields(line);
        std::string slot, ownEnd, otherEnd, state, queues, timer, retransmits, uid, timeout, inode;
        // A row with fewer than these ten fields is skipped, not treated as a failure.
        if (!(fields >> slot >> ownEnd >> otherEnd >> state >> queues >> timer >> retransmits >> uid >> timeout >> inode))
            continue;
        if (ownEnd != own || otherEnd != other)
            continue;
        if (inode == closedInode)
            return std::nullopt;
        uid_t owner = 0;
        auto [end, error] = std::from_chars(uid.data(), uid.data() + uid.size(), owner);
        // The whole field must be a number: "1000" is accepted, while "10x0" gives no owner.
        if (error != std::errc() || end != uid.data() + uid.size())
            return std::nullopt;
        return owner;
    }
    return std::nullopt;
}

std::optional<uid_t> loopbackPeerOwner(const sockaddr_in& peer, const sockaddr_in& local)
{
    DiagAnswer answer = askKernel(peer, local);
    if (answer.asked == Asked::answered)
        return answer.owner;
    if (answer.asked == Asked::unknown)
        return std::nullopt;
    // If the file cannot be opened the table is empty and no owner is found.
    std::ifstream file("/proc/net/tcp");
    std::ostringstream table;
    table << file.rdbuf();
    return ownerInSocketTable(table.str(), peer, local);
}

}
