#pragma once

#include <string>

// The whole content of a file; empty when it cannot be read.
std::string readFile(const std::string& path);

// A fresh directory under the system's temporary folder, removed with
// everything in it when the object goes away.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // The directory, ending with "/".
    const std::string& path() const { return path_; }
    // path() + name.
    std::string file(const std::string& name) const { return path_ + name; }
    // Writes bytes to path() + name, creating folders in name as needed.
    void write(const std::string& name, const std::string& bytes) const;
    void makeDir(const std::string& name) const;
    std::string read(const std::string& name) const;

private:
    std::string path_;
};

// Runs a shell-free body with the working directory switched to `dir`.
class ScopedWorkingDir {
public:
    explicit ScopedWorkingDir(const std::string& dir);
    ~ScopedWorkingDir();

private:
    std::string previous_;
};
