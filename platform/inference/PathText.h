/*
 * Compares only the tail; a suffix longer than the string never matches.
 */
#pragma once

#include <string>

namespace kelvra_host {

inline bool ends_with(const std::string& s, const std::string& suffix) {
  return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}  // namespace kelvra_host
