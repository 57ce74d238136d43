#include "netlib/prefetch.hpp"

namespace velmo::netlib {

void prefetch_after_start(NetClient&) {}

void prefetch_after_join(NetClient&) {}

}  // namespace velmo::netlib
