#pragma once

#include <functional>
#include <string>
#include <sys/types.h>

namespace pelx::test {

/// The user an unprivileged child runs as: "nobody" (65534) when the tests run as root, else
/// the current user.
[[nodiscard]] uid_t unprivilegedUid();
[[nodiscard]] gid_t unprivilegedGid();

/// Adds search permission for everyone to `path` and every folder above it that lacks it, so an
/// unprivileged child can reach a test folder inside the private temporary root.
void allowSearchUpTo(const std::string& path);

/// Gives `path` and everything below it (links not followed) to the unprivileged user.
void giveToUnprivileged(const std::string& path);

/// Runs `body` in a forked child (so process-wide changes such as a private mount namespace end
/// with it). Returns what `body` returned, "" meaning success, or a message when the child did
/// not finish normally ("threw: " and its text when `body` threw).
[[nodiscard]] std::string runInChild(const std::function<std::string()>& body);

/// Runs `body` in a forked child whose root privileges are dropped (permission checks then
/// apply, as they do for an ordinary user). Returns what `body` returned, "" meaning success,
/// or a message when the child did not finish normally.
[[nodiscard]] std::string runUnprivileged(const std::function<std::string()>& body);

} // namespace pelx::test
