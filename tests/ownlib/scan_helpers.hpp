#pragma once
// Shared pieces of the scan and command tests: a library in a temporary
// folder, rows put in and read back by SQL, and waiting for a scan to end.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <thread>

#include "ownlib/library_db.hpp"
#include "ownlib/own_lib.hpp"
#include "support/temp_folder.hpp"

namespace velmo::ownlib::testing {

struct StoredTrack {
  std::string title;
  int64_t added;
  int64_t mtime;
  double bpm;
};

class Library {
 public:
  Library() : own_(new_own_lib(data_.path())) {}

  OwnLib& own() { return *own_; }
  const test_support::TempFolder& music() const { return music_; }

  void exec(const std::string& sql) {
    auto db = open_library_db(own_->db());
    ASSERT_TRUE(db);
    ASSERT_TRUE(db->exec(sql)) << sql;
  }

  void add_root(const std::string& root) {
    auto db = open_library_db(own_->db());
    ASSERT_TRUE(db);
    ASSERT_TRUE(db->prepare("INSERT INTO roots (path) VALUES (?1)")->bind(1, root).run());
  }

  // Inserts a row as a scan would have left it.
  void add_track(const std::string& path, const std::string& title = "stored") {
    auto db = open_library_db(own_->db());
    ASSERT_TRUE(db);
    ASSERT_TRUE(db->prepare("INSERT INTO tracks (path, title, mtime, size) VALUES (?1, ?2, 1, 1)")
                    ->bind(1, path)
                    .bind(2, title)
                    .run());
  }

  std::map<std::string, StoredTrack> tracks() {
    std::map<std::string, StoredTrack> out;
    auto db = open_library_db(own_->db());
    auto st = *db->prepare("SELECT path, title, added, mtime, bpm FROM tracks");
    while (*st.step() == sqlite::Step::Row)
      out[*st.text(0)] = {*st.text(1), *st.integer(2), *st.integer(3), *st.real(4)};
    return out;
  }

  // Waits for the running scan (if any) to end and answers its `last`.
  std::string wait_for_scan() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (own_->progress().running && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_FALSE(own_->progress().running) << "the scan did not end";
    return own_->progress().last();
  }

 private:
  test_support::TempFolder data_;
  test_support::TempFolder music_;
  std::unique_ptr<OwnLib> own_;
};

}  // namespace velmo::ownlib::testing
