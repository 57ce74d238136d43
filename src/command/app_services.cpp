/*
 * Gives commands a music-server client reference even while the server pointer is null.
 */
#include "command/app_services.hpp"

#include "netlib/server_client.hpp"

namespace velmo::main {

netlib::ServerClient& AppServices::server_client() const { return server ? *server : netlib::never_joined_client(); }

}  // namespace velmo::main
