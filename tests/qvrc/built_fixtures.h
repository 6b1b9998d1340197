// Fixtures that the build makes with real tools, in the build's fixtures
// folder beside the test programs' bin folder.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "fixtures.h"
#include "file_bytes.h"
#include "test_paths.h"

inline std::string BuiltFixturePath(const std::string& name) {
    return BinaryFolder() + "..\\fixtures\\" + name;
}

// Every file below `folder`, its subfolders' too.
inline void FilesIn(const std::string& folder, std::vector<std::string>& files) {
    WIN32_FIND_DATAA found;
    HANDLE find = FindFirstFileA((folder + "*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return;
    do {
        std::string name = found.cFileName;
        if (name == "." || name == "..") continue;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) FilesIn(folder + name + "\\", files);
        else files.push_back(folder + name);
    } while (FindNextFileA(find, &found));
    FindClose(find);
}

// The paths of every file the build made, in every subfolder.
inline std::vector<std::string> BuiltFixtureFiles() {
    std::vector<std::string> files;
    FilesIn(BuiltFixturePath(""), files);
    return files;
}

// The fixture's bytes; none when the build made no such file.
inline fixtures::Bytes BuiltFixture(const std::string& name) {
    return ReadFileBytes(BuiltFixturePath(name));
}

// The fixture's bytes, and a failure when the build made none.
inline fixtures::Bytes RequiredFixture(const std::string& name) {
    fixtures::Bytes bytes = BuiltFixture(name);
    EXPECT_FALSE(bytes.empty()) << "fixture " << name << " was not built";
    return bytes;
}
