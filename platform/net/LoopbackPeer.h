#pragma once

#include <netinet/in.h>
#include <optional>
#include <string_view>
#include <sys/types.h>

namespace dioravel {

// The owner of the other end of a loopback TCP connection, from the kernel's table of sockets:
// `peer` is the address the connection came from, `local` the address it reached. None when the
// kernel no longer lists that socket, or lists it only as closed by its program (whose owner it no
// longer keeps), or cannot be asked.
std::optional<uid_t> loopbackPeerOwner(const sockaddr_in& peer, const sockaddr_in& local);

// The same lookup in the text of /proc/net/tcp, for kernels that answer no socket queries.
std::optional<uid_t> ownerInSocketTable(std::string_view table, const sockaddr_in& peer, const sockaddr_in& local);

}
