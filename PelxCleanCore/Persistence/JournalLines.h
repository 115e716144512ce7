#pragma once

#include <cstddef>
#include <functional>
#include <string_view>
#include <sys/types.h>

namespace pelx::JournalLines {

/// The longest line a journal is read with; a longer one is passed over without being held.
inline constexpr size_t longestLine = size_t{1} << 20;

/// Reads the file open at `fd` from its start, holding one line at most: calls `line` with each
/// whole line (without its end), in order, and `unread` for each line that is not read: longer
/// than `longestLine`, running through a hole of the file (a sparse file's holes read as NUL
/// bytes, never written here), or cut short at the end. Holes are passed over (`SEEK_DATA`)
/// without reading them, so a file of gigabytes of holes is done at once. A read error ends the
/// reading as the end of the file does. The file's offset is left alone (`pread`). Any thread.
///
/// `read` reads as `pread` does; given, it is asked instead, so that a test sees what is read.
using Read = std::function<ssize_t(int fd, char* buffer, size_t size, off_t offset)>;
void forEach(int fd, const std::function<void(std::string_view line)>& line,
             const std::function<void()>& unread, const Read& read = {});

} // namespace pelx::JournalLines
