// Writes every scanner fixture into a folder: the fuzzer's seed corpus; with
// the build's fixtures folder, the hostile variants of its real files too
// (the real files themselves seed the fuzzer from that folder).
//   write_corpus FOLDER [FIXTURES_FOLDER/]
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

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
        std::fprintf(stderr, "usage: write_corpus FOLDER [FIXTURES_FOLDER/]\n");
        return 2;
    }
    std::vector<fixtures::Fixture> all = fixtures::AllFixtures();
    if (argc == 3 && std::filesystem::is_directory(argv[2])) {
        for (fixtures::Fixture& variant : fixtures::PeVariants(argv[2])) all.push_back(variant);
        for (fixtures::Fixture& variant : fixtures::DamagedVariants(std::string(argv[2]) + "/"))
            all.push_back({"damaged-" + variant.name, variant.bytes});
    }
    std::string folder = std::string(argv[1]) + "/";
    for (const fixtures::Fixture& fixture : all)
        if (!Write(folder + fixture.name, fixture.bytes)) return 1;
    return 0;
}
