#include "Persistence/JournalLines.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace pelx::JournalLines {

namespace {

constexpr size_t chunkSize = size_t{1} << 20;

/// The line being read across chunks: its text so far, or only the knowledge that it is not
/// read (too long, or through a hole), which holds nothing.
class Line {
public:
    Line(const std::function<void(std::string_view)>& line, const std::function<void()>& unread)
        : line_(line), unread_(unread) {}

    /// Adds `bytes` of the line, which go on past them.
    void add(std::string_view bytes) {
        if (bytes.empty()) return;
        started_ = true;
        if (passedOver_) return;
        if (text_.size() + bytes.size() > longestLine) return passOver();
        text_.append(bytes);
    }
    /// Ends the line with `bytes`, its last ones.
    void end(std::string_view bytes) {
        if (passedOver_ || text_.size() + bytes.size() > longestLine)
            unread_();
        else if (text_.empty())
            line_(bytes);
        else
            line_(text_.append(bytes));
        text_.clear();
        started_ = passedOver_ = false;
    }
    /// The line runs through a hole.
    void passOver() {
        started_ = passedOver_ = true;
        std::string().swap(text_);
    }
    /// The file ends: a line without its end was cut short.
    void finish() {
        if (started_) unread_();
    }

private:
    const std::function<void(std::string_view)>& line_;
    const std::function<void()>& unread_;
    std::string text_;
    bool started_ = false;
    bool passedOver_ = false;
};

} // namespace

void forEach(int fd, const std::function<void(std::string_view line)>& line,
             const std::function<void()>& unread, const Read& read) {
    struct stat status {};
    if (::fstat(fd, &status) != 0) return;
    Line current(line, unread);
    std::vector<char> chunk(chunkSize);
    off_t at = 0;
    while (at < status.st_size) {
        off_t data = ::lseek(fd, at, SEEK_DATA);
        if (data < 0 && errno != ENXIO) data = at; // no holes known here: read everything
        if (data < 0 || data >= status.st_size) {
            current.passOver(); // a hole up to the end
            break;
        }
        if (data > at) current.passOver();
        off_t hole = ::lseek(fd, data, SEEK_HOLE);
        if (hole < 0) hole = status.st_size;
        at = data;
        bool ended = false;
        while (at < hole) {
            const size_t wanted = std::min<size_t>(chunk.size(), size_t(hole - at));
            const ssize_t got =
                read ? read(fd, chunk.data(), wanted, at) : ::pread(fd, chunk.data(), wanted, at);
            if (got <= 0) {
                ended = true;
                break;
            }
            std::string_view bytes(chunk.data(), size_t(got));
            for (size_t newline = bytes.find('\n'); newline != std::string_view::npos;
                 newline = bytes.find('\n')) {
                current.end(bytes.substr(0, newline));
                bytes.remove_prefix(newline + 1);
            }
            current.add(bytes);
            at += got;
        }
        if (ended) break;
    }
    current.finish();
}

} // namespace pelx::JournalLines
