#include "main/scan_item_keys.hpp"

#include <set>
#include <vector>

#include "util/json_sax.hpp"

namespace velmo::main {

namespace {

// Follows the nesting while the SAX reader walks the text: the objects that sit
// directly in the top-level object's "items" array are the scan items.
class DuplicateFinder : public AcceptingSax {
 public:
  std::string duplicate;

  bool start_object(std::size_t) override {
    const bool item = depth_ == 2 && in_items_array_;
    frames_.push_back({item, {}});
    ++depth_;
    return true;
  }
  bool end_object() override {
    frames_.pop_back();
    --depth_;
    return true;
  }
  bool start_array(std::size_t) override {
    in_items_array_ = depth_ == 1 && last_top_key_ == "items";
    ++depth_;
    return true;
  }
  bool end_array() override {
    --depth_;
    if (depth_ == 1) in_items_array_ = false;
    return true;
  }
  bool key(string_t& k) override {
    if (depth_ == 1) last_top_key_ = k;
    if (!frames_.empty() && frames_.back().is_item && !frames_.back().keys.insert(k).second) {
      duplicate = k;
      return false;  // stop at the first one
    }
    return true;
  }

 private:
  struct Frame {
    bool is_item;
    std::set<std::string> keys;
  };
  std::vector<Frame> frames_;
  int depth_ = 0;
  bool in_items_array_ = false;
  std::string last_top_key_;
};

}  // namespace

std::string first_duplicate_scan_item_key(std::string_view args_text) {
  DuplicateFinder finder;
  nlohmann::json::sax_parse(args_text.begin(), args_text.end(), &finder, nlohmann::json::input_format_t::json,
                            false);
  return finder.duplicate;
}

}  // namespace velmo::main
