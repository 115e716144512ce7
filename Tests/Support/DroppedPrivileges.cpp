/*
 * Runs a test body in a forked child, optionally without root rights, and brings its text result
 * back through a pipe. Under root, files have to be prepared with `allowSearchUpTo` and
 * `giveToUnprivileged` before `runUnprivileged`, because its child gives up root before the body
 * starts. Changes the body makes to its own memory are lost with the child; the returned string is
 * what comes back.
 */
#include "Support/DroppedPrivileges.h"

#include <filesystem>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace pelx::test {

namespace fs = std::filesystem;

uid_t unprivilegedUid() { return ::geteuid() == 0 ? 65534 : ::geteuid(); }
gid_t unprivilegedGid() { return ::geteuid() == 0 ? 65534 : ::getegid(); }

// Climbs to the root folder or, for a relative path, until no parent is left; folders that cannot
// be examined or changed are passed over.
void allowSearchUpTo(const std::string& path) {
    for (fs::path folder = path; !folder.empty() && folder != folder.root_path();
         folder = folder.parent_path()) {
        struct stat status {};
        if (::stat(folder.c_str(), &status) == 0 && !(status.st_mode & S_IXOTH))
            ::chmod(folder.c_str(), (status.st_mode & 07777) | S_IXOTH);
    }
}

void giveToUnprivileged(const std::string& path) {
    (void)::lchown(path.c_str(), unprivilegedUid(), unprivilegedGid());
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(path, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
        (void)::lchown(it->path().c_str(), unprivilegedUid(), unprivilegedGid());
}

std::string runInChild(const std::function<std::string()>& body) {
    int channel[2];
    if (::pipe(channel) != 0) return "pipe failed";
    const pid_t child = ::fork();
    if (child < 0) return "fork failed";
    if (child == 0) {
        ::close(channel[0]);
        std::string message;
        // Thrown on, an exception would run the rest of the test program in this child.
        try {
            message = body();
        } catch (const std::exception& error) {
            message = std::string("threw: ") + error.what();
        } catch (...) {
            message = "threw";
        }
        (void)!::write(channel[1], message.data(), message.size());
        ::_exit(0);
    }
    ::close(channel[1]);
    // Reading to the end comes before waiting: a child with more text than the pipe holds would
    // otherwise block while the parent waits for it. The end is seen only because the parent has
    // closed its own write end.
    std::string message;
    char buffer[512];
    for (ssize_t count; (count = ::read(channel[0], buffer, sizeof buffer)) > 0;)
        message.append(buffer, count);
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status)) return "child did not finish normally: " + message;
    return message;
}

std::string runUnprivileged(const std::function<std::string()>& body) {
    return runInChild([&]() -> std::string {
        // The groups go first, as giving up the user also gives up the right to change them.
        if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(unprivilegedGid()) != 0 ||
                                 ::setuid(unprivilegedUid()) != 0))
            return "could not drop privileges";
        return body();
    });
}

} // namespace pelx::test
