/*
 * Keeps an ordered list of search directories without duplicates, built from ";"-separated
 * strings; every entry ends with platform::PATH_SEPARATOR, and a copy rebuilds the list by
 * re-adding the joined form.
 */
#include "archive/DirPaths.h"

#include "platform/FileSystem.h"

#include <algorithm>
#include <cstdio>

DirPaths::DirPaths(const CBString& paths) { add(paths); }

// Copies go through the joined form, so they announce themselves like any
// other addition.
DirPaths::DirPaths(const DirPaths& other) { add(other.get_all_paths()); }

void DirPaths::add(const CBString& paths)
{
    if (paths.empty()) return;
    std::fprintf(stderr, "Adding: %s\n", paths.c_str());

    size_t start = 0;
    // The "<=" lets a trailing ";" produce a final empty piece, which is skipped; start then
    // passes the size and the loop ends. For example, "a;;b" yields "a" and "b", each with the
    // separator appended.
    while (start <= paths.size()) {
        size_t end = paths.find(';', start);
        if (end == CBString::npos) end = paths.size();
        CBString piece = paths.substr(start, end - start);
        start = end + 1;
        if (piece.empty()) continue;
        if (piece.back() != platform::PATH_SEPARATOR) piece += platform::PATH_SEPARATOR;
        // Duplicates are compared after the separator is added, so "a" and "a" plus the separator
        // collapse into one entry.
        if (std::find(paths_.begin(), paths_.end(), piece) == paths_.end()) paths_.push_back(piece);
    }
}

CBString DirPaths::get_path(int i) const
{
    if (i < 0 || i >= get_num_paths()) return CBString();
    return paths_[static_cast<size_t>(i)];
}

CBString DirPaths::get_all_paths() const
{
    CBString joined;
    for (size_t i = 0; i < paths_.size(); ++i) {
        if (i > 0) joined += ';';
        joined += paths_[i];
    }
    return joined;
}

int DirPaths::max_path_len() const
{
    size_t longest = 0;
    for (const CBString& path : paths_) longest = std::max(longest, path.size());
    return static_cast<int>(longest);
}
