#pragma once

namespace pelx {

/// Why what an entry (or another place that starts programs) may start could not be read in full,
/// so that the user is told what to look at.
enum class EntryUnread {
    none,
    largeScript,      ///< a script it runs is past `ScriptFile::maximumBytes`
    foreignProgram,   ///< a program it runs is no ELF binary and no text (it holds a NUL)
    unreadableScript, ///< a script it runs cannot be read
    deepScripts,      ///< scripts running scripts past the depth or count read
    programFromInput, ///< a shell or an interpreter it starts reads its program from elsewhere
    anywhere,         ///< a word that may lead anywhere: nothing fixed before what cannot be told
    silentPlace,      ///< a place on a disk that does not answer, or a folder that cannot be listed
    /// a folder whose entries or scripts start programs (a Desktop, an autostart or a script
    /// folder) that cannot be listed: on a disk that does not answer, or refused
    unlistedFolder,
};

} // namespace pelx
