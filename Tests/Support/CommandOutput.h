#pragma once

#include <cstdio>
#include <string>

namespace pelx::test {

/// What a shell command writes to its standard output; empty when it cannot be started.
inline std::string commandOutput(const std::string& command) {
    std::string text;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return text;
    char buffer[4096];
    for (size_t count; (count = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, count);
    ::pclose(pipe);
    return text;
}

} // namespace pelx::test
