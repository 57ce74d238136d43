#pragma once
// Shared pieces of the storage tests: a temporary data base that $XDG_DATA_HOME
// points at for the test's length, and the music-server client stand-in.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "support/env_var.hpp"
#include "support/fake_server_client.hpp"
#include "support/temp_folder.hpp"

namespace velmo::store::testing {

using records::PlayStat;

namespace fs = std::filesystem;

inline std::set<std::string> names_in(const fs::path& folder) {
  std::set<std::string> out;
  for (const auto& e : fs::directory_iterator(folder)) out.insert(e.path().filename().string());
  return out;
}

// A fresh $XDG_DATA_HOME; `data()` is the player's data folder inside it.
class DataHome : public ::testing::Test {
 protected:
  const fs::path& base() const { return base_.path(); }
  fs::path data() const { return base() / "com.velmo.player"; }
  fs::path playlists() const { return base() / "com.dravik.dj" / "playlists"; }

 private:
  test_support::TempFolder base_;
  test_support::EnvVar xdg_{"XDG_DATA_HOME", base_.path().c_str()};
};

using test_support::FakeServerClient;

}  // namespace velmo::store::testing
