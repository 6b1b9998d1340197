// Fixtures that the build makes with real tools, in the build's fixtures
// folder beside the test programs' bin folder.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "fixtures.h"
#include "file_bytes.h"
#include "test_paths.h"

inline std::string BuiltFixturePath(const std::string& name) {
    return BinaryFolder() + "..\\fixtures\\" + name;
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
