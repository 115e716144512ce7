#pragma once

#include <functional>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

#include "Actions/WorkflowReviewer.h"
#include "Support/CommandOutput.h"
#include "Support/ScopedEnvironment.h"
#include "Support/TempDir.h"

namespace pelx::test {

/// A reviewer whose answer a test writes as a function; it remembers every plan it was offered.
/// Called on the run's thread only.
class ScriptedReviewer final : public WorkflowReviewer {
public:
    using Script = std::function<std::optional<ReviewApproval>(const ReviewRequest&)>;
    explicit ScriptedReviewer(Script script) : script_(std::move(script)) {}

    std::optional<ReviewApproval> review(const ReviewRequest& request) override {
        offered.push_back(request.plan());
        return script_(request);
    }

    std::vector<CleanupPlan> offered;

private:
    Script script_;
};

/// The user's yes to the whole of `plan`, high risks acknowledged.
inline ReviewApproval approveAll(const CleanupPlan& plan) { return {plan, CleanupAuthorization(plan, true)}; }

inline ScriptedReviewer approvingReviewer() {
    return ScriptedReviewer([](const ReviewRequest& request) { return approveAll(request.plan()); });
}

/// `size` bytes that differ for every `seed` and are the same for equal seeds.
inline std::string noise(size_t size, unsigned seed) {
    std::mt19937 generator(seed);
    std::string bytes(size, '\0');
    for (char& byte : bytes) byte = static_cast<char>(generator());
    return bytes;
}

/// A home folder of its own for one test: HOME and the XDG data and cache folders point into it
/// while it lives, so the process's home (the built-in duplicate action), its caches and the home
/// Trash are the sandbox's.
/// Make it while no other thread runs.
class SandboxHome {
public:
    SandboxHome() {
        environment_.set("HOME", home);
        environment_.set("XDG_DATA_HOME", home + "/.local/share");
        environment_.set("XDG_CACHE_HOME", home + "/.cache");
    }

    TempDir dir;
    const std::string home = dir.makeDir("home");

    /// Writes a file below the home folder; returns its path.
    std::string write(const std::string& relative, const std::string& contents) const {
        return dir.writeFile("home/" + relative, contents);
    }

    /// The original paths trash-cli's `trash-list` gives for the home Trash; nothing when
    /// trash-cli is not installed.
    [[nodiscard]] std::optional<std::set<std::string>> trashList() const {
        if (::access("/usr/bin/trash-list", X_OK) != 0) return std::nullopt;
        const std::string text = commandOutput("trash-list 2>/dev/null");
        // Each line: "YYYY-MM-DD HH:MM:SS /original/path". Other volumes' trashes are not ours.
        std::set<std::string> paths;
        for (size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
            const std::string line = text.substr(start, end - start);
            if (line.size() > 20 && line.compare(20, home.size() + 1, home + "/") == 0)
                paths.insert(line.substr(20));
        }
        return paths;
    }

private:
    ScopedEnvironment environment_;
};

} // namespace pelx::test
