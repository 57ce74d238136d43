#pragma once
// Changes an environment variable for one test and puts its old value (or its
// absence) back afterwards.
#include <cstdlib>
#include <optional>
#include <string>

namespace velmo::test_support {

class EnvVar {
 public:
  // Only keeps the value, for a test that changes the variable itself.
  explicit EnvVar(const char* name) : name_(name) {
    if (const char* v = std::getenv(name)) old_ = v;
  }
  // Sets the variable, or unsets it when `value` is null.
  EnvVar(const char* name, const char* value) : EnvVar(name) { set(value); }
  ~EnvVar() { restore(); }
  EnvVar(const EnvVar&) = delete;
  EnvVar& operator=(const EnvVar&) = delete;

  void set(const char* value) const {
    if (value) ::setenv(name_, value, 1);
    else ::unsetenv(name_);
  }
  void restore() const { set(old_ ? old_->c_str() : nullptr); }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

}  // namespace velmo::test_support
