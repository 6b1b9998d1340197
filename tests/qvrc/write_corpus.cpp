// Writes every scanner fixture into a folder: the fuzzer's seed corpus.
#include <cstdio>
#include <fstream>
#include <string>

#include "fixtures.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: write_corpus FOLDER\n");
        return 2;
    }
    for (const fixtures::Fixture& fixture : fixtures::AllFixtures()) {
        std::ofstream out(std::string(argv[1]) + "/" + fixture.name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(fixture.bytes.data()), fixture.bytes.size());
        if (!out) return 1;
    }
    return 0;
}
