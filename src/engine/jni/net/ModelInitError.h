#pragma once

#include <exception>
#include <string>

namespace kav {

// Raised by the opening watchdog when a model takes longer to open than its budget.
class ModelInitError : public std::exception {
 public:
  explicit ModelInitError(std::string message);
  const char* what() const noexcept override;

 private:
  std::string message_;
};

}  // namespace kav
