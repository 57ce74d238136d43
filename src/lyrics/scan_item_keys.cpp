#include "lyrics/scan_item_keys.hpp"

#include <set>
#include <vector>

#include "util/json_sax.hpp"

namespace velmo::lyrics {

namespace {

// Follows the nesting while the SAX reader walks the text: the objects that sit
// directly in the top-level object's "items" array are the scan items. Every
// container gets a frame, so a value nested inside an item (an array, an
// object) never changes what its parent is.
class DuplicateFinder : public AcceptingSax {
 public:
  std::string duplicate;

  bool start_object(std::size_t) override {
    frames_.push_back({.is_item = !frames_.empty() && frames_.back().is_items_array});
    return true;
  }
  bool start_array(std::size_t) override {
    frames_.push_back({.is_items_array = frames_.size() == 1 && last_top_key_ == "items"});
    return true;
  }
  bool end_object() override { return pop_frame(); }
  bool end_array() override { return pop_frame(); }
  bool key(string_t& k) override {
    if (frames_.size() == 1) last_top_key_ = k;
    if (frames_.back().is_item && !frames_.back().keys.insert(k).second) {
      duplicate = k;
      return false;  // stop at the first one
    }
    return true;
  }

 private:
  struct Frame {
    bool is_items_array = false;
    bool is_item = false;
    std::set<std::string> keys;
  };
  bool pop_frame() {
    frames_.pop_back();
    return true;
  }
  std::vector<Frame> frames_;
  std::string last_top_key_;
};

}  // namespace

std::string first_duplicate_scan_item_key(std::string_view args_text) {
  DuplicateFinder finder;
  nlohmann::json::sax_parse(args_text.begin(), args_text.end(), &finder, nlohmann::json::input_format_t::json,
                            false);
  return finder.duplicate;
}

}  // namespace velmo::lyrics
