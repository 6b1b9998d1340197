// FILE and FOLDER arguments on POSIX systems as the files to scan: a FILE
// as given, a FOLDER's regular files at every depth, in byte order of their
// paths, each handed on as the walk comes to it (each folder is listed and
// ordered on its own, so the walk holds the names of the folders on its way
// down, not the tree's). Links to files are scanned, and a link to nothing
// is kept for its error; links to folders are not followed, and a folder met again on the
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

// One name a folder lists, keyed where its paths fall in byte order: a
// file by its name, a folder by its name and the separator, which its own
// paths begin with. A folder that cannot be listed is one path, its own,
// and is keyed by its name.
struct Listed {
    std::string key;
    bool folder;
};

inline std::string PathOf(const std::string& folder, const Listed& entry) {
    std::string path = Joined(folder, entry.key.c_str());
    if (entry.folder && entry.key.back() == '/') path.pop_back();
    return path;
}

inline void SortByKey(std::vector<Listed>& listed) {
    std::sort(listed.begin(), listed.end(),
              [](const Listed& a, const Listed& b) { return a.key < b.key; });
}

// Whether a name of `listed` (in key order) lies between the folder `name`
// and `name` and the separator: then whether that folder can be listed
// decides where it falls, so it is tried before its place is known.
inline bool SomethingBetween(const std::vector<Listed>& listed, const std::string& name) {
    auto at = std::upper_bound(listed.begin(), listed.end(), name,
                               [](const std::string& n, const Listed& l) { return n < l.key; });
    return at != listed.end() && at->key.size() > name.size() &&
           at->key.compare(0, name.size(), name) == 0 && at->key[name.size()] < '/';
}

// What the listing's entry is, by its type or, where the listing does not
// say, its status: a file, a folder, or nothing a walk hands on.
inline bool Kind(const std::string& path, unsigned char type, bool& folder) {
    folder = type == DT_DIR;
    if (type == DT_REG || type == DT_DIR) return true;
    if (type == DT_LNK) return LinkToAFile(path);
    if (type != DT_UNKNOWN) return false;  // a pipe, a device, a socket
    struct stat status;
    if (lstat(path.c_str(), &status) != 0)
        return true;  // gone or unreadable: opening it says which
    folder = S_ISDIR(status.st_mode);
    return folder || S_ISREG(status.st_mode) || (S_ISLNK(status.st_mode) && LinkToAFile(path));
}

// The names a folder lists, in the order of their paths.
inline std::vector<Listed> Ordered(const std::string& folder, DIR* listing) {
    std::vector<Listed> listed;
    while (dirent* entry = readdir(listing)) {
        std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        bool isFolder;
        if (!Kind(Joined(folder, entry->d_name), entry->d_type, isFolder)) continue;
        listed.push_back({isFolder ? name + "/" : name, isFolder});
    }
    SortByKey(listed);
    std::vector<size_t> unlistable;
    for (size_t i = 0; i < listed.size(); ++i) {
        if (!listed[i].folder) continue;
        std::string name = listed[i].key.substr(0, listed[i].key.size() - 1);
        if (!SomethingBetween(listed, name)) continue;
        DIR* tried = opendir(Joined(folder, name.c_str()).c_str());
        if (tried)
            closedir(tried);
        else
            unlistable.push_back(i);
    }
    for (size_t i : unlistable) listed[i].key.pop_back();
    if (!unlistable.empty()) SortByKey(listed);
    return listed;
}

template <typename Feed>
bool WalkFolder(const std::string& folder, std::set<FolderId>& above, Feed& feed) {
    DIR* listing = opendir(folder.c_str());
    if (listing == nullptr)
        return feed.Add({folder, "cannot list (" + FileErrorReason(errno) + ")", true});
    std::vector<Listed> listed = Ordered(folder, listing);
    closedir(listing);
    for (const Listed& entry : listed) {
        std::string path = PathOf(folder, entry);
        if (!entry.folder) {
            if (!feed.Add({std::move(path), "", true})) return false;
            continue;
        }
        struct stat status;
        if (stat(path.c_str(), &status) != 0) continue;
        FolderId id{status.st_dev, status.st_ino};
        if (!above.insert(id).second) continue;
        bool going = WalkFolder(path, above, feed);
        above.erase(id);
        if (!going) return false;
    }
    return true;
}

}  // namespace walk_detail

// The files of one argument, handed to `feed` (Add(WalkEntry&&), false
// once it wants no more) as the walk comes to them; false when it stopped.
template <typename Feed>
bool Walk(const std::string& argument, Feed& feed) {
    struct stat status;
    if (stat(argument.c_str(), &status) != 0 || !S_ISDIR(status.st_mode))
        return feed.Add({argument, ""});
    std::set<walk_detail::FolderId> above = {{status.st_dev, status.st_ino}};
    return walk_detail::WalkFolder(argument, above, feed);
}

}  // namespace qvrc
