// Writes every scanner fixture into a folder: the fuzzer's seed corpus. With
// the fixtures folder the build made, also its real files (their first
// SEED_LIMIT bytes) and their damaged variants.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "damage.h"
#include "fixtures.h"

namespace {

constexpr size_t SEED_LIMIT = 64 * 1024;  // the fuzzer's longest input

bool Write(const std::string& path, const fixtures::Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size() < SEED_LIMIT ? bytes.size() : SEED_LIMIT));
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: write_corpus FOLDER [FIXTURES_FOLDER]\n");
        return 2;
    }
    std::string folder = std::string(argv[1]) + "/";
    for (const fixtures::Fixture& fixture : fixtures::AllFixtures())
        if (!Write(folder + fixture.name, fixture.bytes)) return 1;
    if (argc == 2 || !std::filesystem::is_directory(argv[2])) return 0;
    std::string real = std::string(argv[2]) + "/";
    for (const auto& entry : std::filesystem::directory_iterator(real))
        if (entry.is_regular_file() && entry.path().filename() != "made" &&
            !Write(folder + "real-" + entry.path().filename().string(), fixtures::ReadFile(entry.path().string())))
            return 1;
    for (const fixtures::Fixture& variant : fixtures::DamagedVariants(real))
        if (!Write(folder + "damaged-" + variant.name, variant.bytes)) return 1;
    return 0;
}
