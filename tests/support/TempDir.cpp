/*
 * Gives each test a private temporary directory that is deleted on destruction, with helpers to
 * write and read files in it, plus a guard that switches the working directory and switches it
 * back.
 */
#include "TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

namespace fs = std::filesystem;

TempDir::TempDir()
{
    std::string pattern = (fs::temp_directory_path() / "tavrel-test-XXXXXX").string();
    // mkdtemp overwrites the XXXXXX in the buffer itself, so pattern then holds the created name.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern + "/";
}

TempDir::~TempDir()
{
    std::error_code ignored;
    // The error_code overload keeps the destructor from throwing.
    fs::remove_all(path_, ignored);
}

void TempDir::write(const std::string& name, const std::string& bytes) const
{
    fs::path target = fs::path(path_) / name;
    fs::create_directories(target.parent_path());
    std::ofstream out(target, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Checked after the write, so a failed open throws as well.
    if (!out) throw std::runtime_error("cannot write " + target.string());
}

void TempDir::makeDir(const std::string& name) const { fs::create_directories(fs::path(path_) / name); }

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

std::string TempDir::read(const std::string& name) const { return readFile((fs::path(path_) / name).string()); }

ScopedWorkingDir::ScopedWorkingDir(const std::string& dir) : previous_(fs::current_path().string())
{
    fs::current_path(dir);
}

ScopedWorkingDir::~ScopedWorkingDir()
{
    std::error_code ignored;
    fs::current_path(previous_, ignored);
}
