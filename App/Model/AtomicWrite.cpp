#include "Model/AtomicWrite.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Platform/Files/WholeWrite.h"
#include "SafeDeletion/DeletionReport.h"

namespace pelx {

int writeAtomically(const std::string& path, std::string_view bytes) {
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
    // A short random name, so a final name near the length limit still fits; O_EXCL never
    // reuses a file someone else made.
    const std::string temporary = folder + "." + DeletionReport::newId() + ".part";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return errno;
    int error = 0;
    // A replaced file keeps its permission bits: a report kept private stays private.
    struct stat replaced {};
    if (::lstat(path.c_str(), &replaced) == 0 && S_ISREG(replaced.st_mode) &&
        ::fchmod(fd, replaced.st_mode & 0777) != 0)
        error = errno;
    if (error == 0) error = writeWhole(fd, bytes);
    if (error == 0 && ::fsync(fd) != 0) error = errno;
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error == 0 && ::rename(temporary.c_str(), path.c_str()) != 0) error = errno;
    if (error != 0) ::unlink(temporary.c_str());
    return error;
}

} // namespace pelx
