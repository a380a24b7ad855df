#pragma once

#include <cstddef>
#include <string>

namespace scene_detect {

// The names of an enumeration's values, written once and read both ways: a command line's word
// becomes the value, and the value is printed under the same word.
template <typename T>
class NameTable {
 public:
  struct Entry {
    T value;
    const char* name;
  };

  template <std::size_t N>
  constexpr explicit NameTable(const Entry (&entries)[N]) : entries_(entries), count_(N) {}

  // nullptr for a value the table lacks (a number from the library the tool does not know).
  const char* find(T value) const {
    for (std::size_t i = 0; i < count_; ++i) {
      if (entries_[i].value == value) return entries_[i].name;
    }
    return nullptr;
  }

  const char* name(T value, const char* fallback) const {
    const char* found = find(value);
    return found != nullptr ? found : fallback;
  }

  // false for an unknown name; out is left as it was.
  bool parse(const std::string& name, T& out) const {
    for (std::size_t i = 0; i < count_; ++i) {
      if (name == entries_[i].name) {
        out = entries_[i].value;
        return true;
      }
    }
    return false;
  }

  // "a, b, c or d": the words a user may give, in the table's order.
  std::string choices() const {
    std::string out;
    for (std::size_t i = 0; i < count_; ++i) {
      if (i > 0) out += i + 1 == count_ ? " or " : ", ";
      out += entries_[i].name;
    }
    return out;
  }

 private:
  const Entry* entries_;
  std::size_t count_;
};

}  // namespace scene_detect
