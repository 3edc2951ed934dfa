#pragma once

#include "common/StringUtil.h"

#include <vector>

// The ordered list of directories in which game files are looked for. Every
// lookup tries them in list order and takes the first hit, so insertion
// order is search priority. Each entry ends with the platform separator so
// that a file path is the plain concatenation of entry and name.
class DirPaths {
public:
    DirPaths() = default;
    explicit DirPaths(const CBString& paths);
    DirPaths(const DirPaths& other);
    DirPaths& operator=(const DirPaths& other) = default;

    // Adds one or several ";"-separated directories, skipping empty pieces
    // and entries already present (byte-exact comparison).
    void add(const CBString& paths);
    // Entry i, or the empty string when i is out of range.
    CBString get_path(int i) const;
    int get_num_paths() const { return static_cast<int>(paths_.size()); }
    // All entries joined with ";", no trailing ";".
    CBString get_all_paths() const;
    int max_path_len() const;
    void clear() { paths_.clear(); }

private:
    std::vector<CBString> paths_;
};
