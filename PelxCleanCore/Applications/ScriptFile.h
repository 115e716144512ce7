#pragma once

#include <string>

namespace pelx {

/// A program file as the desktop's launcher runs it: a binary the kernel loads, or a script (with
/// a `#!` line, or without one, which the launcher then runs through /bin/sh) whose text tells what
/// it may start. Read, never run. A plain value.
struct ScriptFile {
    enum class Kind {
        binary,   ///< a program of its own: its first bytes are an ELF header
        script,   ///< text, read whole in `text`
        tooLarge, ///< text past `maximumBytes`
        /// anything else holding a NUL (a `#!` script with a payload appended, a format the kernel
        /// hands to another program)
        foreign,
        unreadable, ///< a file that cannot be read
    };

    /// Scripts that start desktop programs are a few KiB; more is no launcher worth reading whole.
    static constexpr size_t maximumBytes = 64u << 10;

    Kind kind = Kind::unreadable;
    std::string text; ///< for a script

    /// The regular file at `path` (its final links followed, opened without blocking), read up to
    /// one byte past `maximumBytes`. The caller has made sure its mount answers. Any thread.
    [[nodiscard]] static ScriptFile read(const std::string& path);
};

} // namespace pelx
