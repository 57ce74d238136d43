#pragma once
// The listing that `library` answers: the own folders', the DJ library's, both
// joined, or, while joined to a music server, the server's.
#include <filesystem>
#include <string_view>

#include "records/dump.hpp"

namespace velmo::netlib {
class ServerClient;
}

namespace velmo::djlib {

inline constexpr std::string_view kOwnListingName = "VELMO's music folders";

// `source` is compared case-sensitively: "both", "dv", anything else the own
// folders. While joined the server's listing, whatever `source` says.
records::Dump library_listing(std::string_view source, const std::filesystem::path& own_db,
                              netlib::ServerClient& server);

// The DJ listing with the own rows whose paths it does not hold (ignoring
// case) behind its rows, always "found".
records::Dump join_listings(records::Dump dj, std::vector<records::Row> own);

}  // namespace velmo::djlib
