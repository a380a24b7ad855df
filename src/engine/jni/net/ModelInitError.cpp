/*
 * Owns its message, so the pointer from what() stays valid while the exception object lives.
 */
#include "net/ModelInitError.h"

#include <utility>

namespace kav {

ModelInitError::ModelInitError(std::string message) : message_(std::move(message)) {}

const char* ModelInitError::what() const noexcept { return message_.c_str(); }

}  // namespace kav
