#pragma once

#include <stdexcept>
#include <string>

namespace pelx {

/// The history database could not be opened or its schema could not be applied. `what()` is
/// SQLite's own message, or "sqlite" when the library gave none.
class StoreError : public std::runtime_error {
public:
    explicit StoreError(const std::string& message) : std::runtime_error(message) {}
};

} // namespace pelx
