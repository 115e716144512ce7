/*
 * Gathers the raw texts behind an entry: its own lines on request, and script texts handed over
 * once.
 */
#include "Applications/LaunchTexts.h"

#include <utility>

namespace pelx {

// The exchange leaves an empty list, so a second call returns nothing.
std::vector<std::string> LaunchTexts::take() { return std::exchange(scripts_, {}); }

std::vector<std::string> LaunchTexts::own(const DesktopEntry& entry) {
    std::vector<std::string> texts;
    for (const auto* text : {&entry.exec, &entry.tryExec, &entry.workingFolder})
        if (*text) texts.push_back(**text);
    texts.insert(texts.end(), entry.actionExecs.begin(), entry.actionExecs.end());
    return texts;
}

} // namespace pelx
