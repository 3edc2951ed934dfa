#pragma once

#include <string>
#include <vector>

// The three tavrel-arc commands. Each returns the process exit status and
// prints its own messages (results on standard output, problems on
// standard error).
struct ArcOptions {
    std::string format;       // "sar", "qpk", "qp2", "qp3"; empty: from the extension
    std::string compression = "none";
    std::string key_file;     // 256-byte key table, empty for none
    std::vector<std::string> arguments;
};

int listArchive(const ArcOptions& options);
int extractArchive(const ArcOptions& options);
int createArchive(const ArcOptions& options);
