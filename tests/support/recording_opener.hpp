#pragma once
// Stands in for the desktop's default handler: keeps every address it is
// handed and answers what the test chose.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "desktop/opener.hpp"

namespace velmo::test_support {

class RecordingOpener final : public desktop::Opener {
 public:
  explicit RecordingOpener(Status answer = {}) : answer_(std::move(answer)) {}

  Status open_uri(std::string_view uri) override {
    uris.emplace_back(uri);
    return answer_;
  }

  std::vector<std::string> uris;

 private:
  Status answer_;
};

}  // namespace velmo::test_support
