/*
 * Builds and removes a folder tree that can be deeper than a full path could name. The constructor
 * keeps a descriptor of the current folder and makes entries relative to it, so only the top is
 * opened by path; the destructor starts `removeTree` from the parent's descriptor. `logicalBytes`
 * repeats the constructor's size formula, so the two must change together.
 */
#include "Support/FolderChain.h"

#include <stdexcept>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Platform/Files/OwnedDescriptor.h"
#include "Platform/Trash/TreeRemoval.h"

namespace pelx::test {
namespace {

constexpr int folderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

void check(bool done, const char* what) {
    if (!done) throw std::runtime_error(std::string("cannot make the folder chain: ") + what);
}

// `ftruncate` gives the file its length without any data being written.
void makeFile(int folder, const char* name, off_t size) {
    const OwnedDescriptor file(::openat(folder, name, O_CREAT | O_WRONLY | O_CLOEXEC, 0600));
    check(file.valid(), "create");
    check(::ftruncate(file.get(), size) == 0, "truncate");
}

} // namespace

FolderChain::FolderChain(const std::string& parent, const std::string& name, int levels)
    : parent_(parent), name_(name), path_(parent + "/" + name), levels_(levels) {
    // Fails when the name is already taken, so a chain does not mix with existing entries.
    check(::mkdir(path_.c_str(), 0700) == 0, "mkdir");
    OwnedDescriptor folder(::open(path_.c_str(), folderFlags));
    check(folder.valid(), "open");
    for (int level = 0; level < levels; ++level) {
        // Listing orders follow names or creation: both vary, so a walk meets the side folder
        // before the chain's next folder at some levels and after it at others.
        const std::string side = "s" + std::to_string(level % 16);
        const auto makeSide = [&] {
            check(::mkdirat(folder.get(), side.c_str(), 0700) == 0, "mkdir");
            const OwnedDescriptor opened(::openat(folder.get(), side.c_str(), folderFlags));
            check(opened.valid(), "open");
            makeFile(opened.get(), "e", 0);
        };
        if (level % 2 == 0) makeSide();
        check(::mkdirat(folder.get(), "d", 0700) == 0, "mkdir");
        OwnedDescriptor next(::openat(folder.get(), "d", folderFlags));
        check(next.valid(), "open");
        // Sizes cycle from 1 to 7: level 6 gives 7 bytes and level 7 gives 1 again, so 8 levels
        // hold 28 + 1 = 29 bytes.
        makeFile(next.get(), "f", level % 7 + 1);
        if (level % 2 == 1) makeSide();
        folder = std::move(next);
    }
}

FolderChain::~FolderChain() {
    // When the parent cannot be opened or examined, the chain is left in place without an error.
    const OwnedDescriptor parent(::open(parent_.c_str(), folderFlags));
    struct stat status {};
    if (parent.valid() && ::fstat(parent.get(), &status) == 0)
        (void)removeTree(parent.get(), name_, path_, static_cast<uint64_t>(status.st_dev));
}

int64_t FolderChain::logicalBytes() const {
    int64_t total = 0;
    for (int level = 0; level < levels_; ++level) total += level % 7 + 1;
    return total;
}

} // namespace pelx::test
