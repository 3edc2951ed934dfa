#pragma once

// A game folder of its own for a benchmark that runs a script (its "0.utf"
// and a "save" folder), removed afterwards.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <stdlib.h>

class BenchGameFolder {
public:
    explicit BenchGameFolder(const std::string& script)
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "tavrel-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        path_ = pattern;
        std::filesystem::create_directory(path_ / "save");
        std::ofstream(path_ / "0.utf") << script;
    }
    ~BenchGameFolder() { std::filesystem::remove_all(path_); }
    BenchGameFolder(const BenchGameFolder&) = delete;
    BenchGameFolder& operator=(const BenchGameFolder&) = delete;
    std::string path() const { return path_.string(); }
    std::string savePath() const { return (path_ / "save").string(); }

private:
    std::filesystem::path path_;
};
