#pragma once

#include <string>
#include <string_view>

/// Whether a folder a user unpacked a program into is named after that program: its name with
/// the release marks cut from its end ("idea-IC-233.1", "Zotero_linux-x86_64",
/// "VSCode-linux-x64") is the program's file name or its menu name. Pure; any thread.
namespace pelx::ProgramFolderName {

/// `folder` with a separator ("-", "_", "." or a space) and a release mark cut from its end
/// again and again: a version (digits and dots, maybe after "v"), a system ("linux", "x11"), an
/// architecture ("x86_64", "arm64", "64bit"...) or, right before a version, an edition of one to
/// three capitals ("IC", "CE"). "idea-IC-233.1" is "idea".
[[nodiscard]] std::string stem(std::string_view folder);

/// What a folder's name was found to be after.
enum class Match {
    none,
    program,   ///< the program's file name
    entryName, ///< only the entry's name, which may be a collection's ("Games")
};

/// What `stem` leaves of `folder` equals, ignoring case and separators: `program`'s file name
/// without ".sh", ".bin", ".jar" (and a Java archive's release: `stem`) or ".AppImage" (`program`,
/// also when the entry's name matches too), else
/// the entry's name `entryName`, or that name with every word but the last cut to its initial
/// ("Visual Studio Code" is "VSCode"). An empty stem matches nothing.
[[nodiscard]] Match match(std::string_view folder, std::string_view program, std::string_view entryName);

} // namespace pelx::ProgramFolderName
