// FILE and FOLDER arguments on POSIX systems as the files to scan: a FILE
// as given, a FOLDER's regular files at every depth, in byte order of their
// paths. Links to files are scanned, and a link to nothing is kept for its
// error; links to folders are not followed, and a folder met again on the
// way down (a bind mount) is not entered twice, so no walk loops. Pipes,
// devices and sockets inside folders, and links to them, are left out.
#pragma once

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "posix/file_source.h"

namespace qvrc {

struct WalkEntry {
    std::string path;
    std::string problem;    // why a folder could not be listed; empty for a file
    bool inFolder = false;  // found in a FOLDER, not named
};

namespace walk_detail {

using FolderId = std::pair<dev_t, ino_t>;

inline std::string Joined(const std::string& folder, const char* name) {
    return folder.empty() || folder.back() == '/' ? folder + name : folder + "/" + name;
}

// Whether the link at `path` leads to a file, or cannot be followed (its
// error object then says why: a link to nothing, a loop); a link to a
// folder, a pipe or a device is passed by.
inline bool LinkToAFile(const std::string& path) {
    struct stat target;
    return stat(path.c_str(), &target) != 0 || S_ISREG(target.st_mode);
}

inline void WalkFolder(const std::string& folder, std::set<FolderId>& above,
                       std::vector<WalkEntry>& found) {
    DIR* listing = opendir(folder.c_str());
    if (listing == nullptr) {
        found.push_back({folder, "cannot list (" + FileErrorReason(errno) + ")", true});
        return;
    }
    std::vector<std::string> folders;
    while (dirent* entry = readdir(listing)) {
        std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        std::string path = Joined(folder, entry->d_name);
        struct stat status;
        if (lstat(path.c_str(), &status) != 0) {
            found.push_back({path, "", true});  // gone or unreadable: opening it says which
        } else if (S_ISDIR(status.st_mode)) {
            folders.push_back(path);
        } else if (S_ISREG(status.st_mode) || (S_ISLNK(status.st_mode) && LinkToAFile(path))) {
            found.push_back({path, "", true});
        }
    }
    closedir(listing);
    for (const std::string& path : folders) {
        struct stat status;
        if (stat(path.c_str(), &status) != 0) continue;
        FolderId id{status.st_dev, status.st_ino};
        if (!above.insert(id).second) continue;
        WalkFolder(path, above, found);
        above.erase(id);
    }
}

}  // namespace walk_detail

// The files of one argument, appended to `found`.
inline void Walk(const std::string& argument, std::vector<WalkEntry>& found) {
    struct stat status;
    if (stat(argument.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) {
        found.push_back({argument, ""});
        return;
    }
    size_t first = found.size();
    std::set<walk_detail::FolderId> above = {{status.st_dev, status.st_ino}};
    walk_detail::WalkFolder(argument, above, found);
    std::sort(found.begin() + first, found.end(),
              [](const WalkEntry& a, const WalkEntry& b) { return a.path < b.path; });
}

}  // namespace qvrc
