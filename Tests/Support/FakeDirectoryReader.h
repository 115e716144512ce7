#pragma once

// A folder reading made up by the test, so the scanner can be fed entries no file system here
// would give (over-long names, entries that could not be examined, made-up devices).

#include <string>
#include <utility>
#include <vector>

#include "FileScanner/DirectoryReader.h"

namespace pelx::test {

struct FakeEntry {
    std::string name;
    RawEntry entry; ///< as the system would describe it; name offset and length are set on reading
};

/// A reader giving every folder it is asked for the same `entries`, then `error`.
inline DirectoryReader::Function fakeReader(std::vector<FakeEntry> entries, int error = 0) {
    return [entries = std::move(entries), error](int, bool, DirectoryBatch& batch) {
        for (const FakeEntry& fake : entries) {
            RawEntry& added = batch.add(fake.name);
            const RawEntry named = added;
            added = fake.entry;
            added.nameOffset = named.nameOffset;
            added.nameLength = named.nameLength;
        }
        return error;
    };
}

} // namespace pelx::test
