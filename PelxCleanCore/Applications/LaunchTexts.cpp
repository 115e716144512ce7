#include "Applications/LaunchTexts.h"

namespace pelx {

std::vector<std::string> LaunchTexts::take(const DesktopEntry& entry) {
    std::vector<std::string> texts;
    for (const auto* text : {&entry.exec, &entry.tryExec, &entry.workingFolder})
        if (*text) texts.push_back(**text);
    texts.insert(texts.end(), entry.actionExecs.begin(), entry.actionExecs.end());
    for (std::string& text : scripts_) texts.push_back(std::move(text));
    scripts_.clear();
    return texts;
}

} // namespace pelx
