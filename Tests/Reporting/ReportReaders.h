#pragma once

// Runs the real readers of the export formats (Python's csv and json modules, poppler) over
// bytes a test wrote, so the formats are checked by what people open them with.
#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "Support/TempDir.h"

extern char** environ;

namespace pelx::test {

struct ReaderRun {
    int status = -1; ///< the reader's exit status, -1 when it could not run or was killed
    std::string output;
};

/// Runs `argv` (looked up on PATH, no shell) with the C.UTF-8 locale and collects its standard
/// output and error.
inline ReaderRun runReader(const std::vector<std::string>& argv) {
    ReaderRun run;
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry)
        if (!std::string_view(*entry).starts_with("LC_ALL=")) environment.emplace_back(*entry);
    environment.emplace_back("LC_ALL=C.UTF-8");
    std::vector<char*> args, env;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    for (const std::string& entry : environment) env.push_back(const_cast<char*>(entry.c_str()));
    args.push_back(nullptr);
    env.push_back(nullptr);

    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 2);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    pid_t child = -1;
    const int spawned = posix_spawnp(&child, args[0], &actions, nullptr, args.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    char buffer[4096];
    for (ssize_t count; (count = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        run.output.append(buffer, size_t(count));
    ::close(pipeEnds[0]);
    int status = 0;
    if (spawned == 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status))
        run.status = WEXITSTATUS(status);
    return run;
}

/// The records Python's csv module reads from `bytes`; empty, with a failure, when it refuses them.
inline std::vector<std::vector<std::string>> csvRecords(const std::string& bytes) {
    TempDir dir;
    const std::string file = dir.writeFile("report.csv", bytes);
    const ReaderRun run = runReader({"python3", "-c",
                                     "import csv, json, sys\n"
                                     "with open(sys.argv[1], newline='', encoding='utf-8') as f:\n"
                                     "    print(json.dumps(list(csv.reader(f, strict=True))))",
                                     file});
    EXPECT_EQ(run.status, 0) << "Python's csv module refused the file: " << run.output;
    if (run.status != 0) return {};
    return nlohmann::json::parse(run.output).get<std::vector<std::vector<std::string>>>();
}

/// True when `python3 -m json.tool` reads `bytes`.
inline bool jsonToolReads(const std::string& bytes) {
    TempDir dir;
    return runReader({"python3", "-m", "json.tool", dir.writeFile("report.json", bytes)}).status == 0;
}

/// What `pdfinfo` says of a PDF, as its "Key: value" lines; empty, with a failure, when it cannot read it.
inline std::map<std::string, std::string> pdfInfo(const std::string& file) {
    const ReaderRun run = runReader({"pdfinfo", file});
    EXPECT_EQ(run.status, 0) << run.output;
    std::map<std::string, std::string> info;
    if (run.status != 0) return info;
    size_t start = 0;
    for (size_t end; (end = run.output.find('\n', start)) != std::string::npos; start = end + 1) {
        const std::string line = run.output.substr(start, end - start);
        const size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        const size_t value = line.find_first_not_of(' ', colon + 1);
        info[line.substr(0, colon)] = value == std::string::npos ? "" : line.substr(value);
    }
    return info;
}

/// `text` with every run of blanks made one blank, as `pdfText` gives it.
inline std::string singleSpaced(const std::string& text) {
    std::string out;
    for (const char c : text)
        if (c != ' ' || out.empty() || out.back() != ' ') out += c;
    return out;
}

/// The text `pdftotext -layout` finds on pages `first` to `last` (0: to the end), with runs of
/// blanks made one blank, since the layout mode widens gaps to columns.
inline std::string pdfText(const std::string& file, int first = 1, int last = 0) {
    std::vector<std::string> argv = {"pdftotext", "-layout", "-enc", "UTF-8", "-f", std::to_string(first)};
    if (last > 0) argv.insert(argv.end(), {"-l", std::to_string(last)});
    argv.insert(argv.end(), {file, "-"});
    const ReaderRun run = runReader(argv);
    EXPECT_EQ(run.status, 0) << run.output;
    return singleSpaced(run.output);
}

} // namespace pelx::test
