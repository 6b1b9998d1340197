// Writes every scanner fixture into a folder: the fuzzer's seed corpus;
// with the build's fixtures folder, the variants of its PE files too.
//   write_corpus FOLDER [PE_FIXTURES_FOLDER/]
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "fixtures.h"

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: write_corpus FOLDER [PE_FIXTURES_FOLDER/]\n");
        return 2;
    }
    std::vector<fixtures::Fixture> all = fixtures::AllFixtures();
    if (argc == 3)
        for (fixtures::Fixture& variant : fixtures::PeVariants(argv[2])) all.push_back(variant);
    for (const fixtures::Fixture& fixture : all) {
        std::ofstream out(std::string(argv[1]) + "/" + fixture.name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(fixture.bytes.data()), fixture.bytes.size());
        if (!out) return 1;
    }
    return 0;
}
