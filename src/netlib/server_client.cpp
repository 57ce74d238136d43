#include "netlib/server_client.hpp"

namespace velmo::netlib {

ServerClient& never_joined_client() {
  static NeverJoinedClient client;
  return client;
}

}  // namespace velmo::netlib
