// What a scan reads: the bytes qvrc's scan fetches from each file, counted
// in the file's byte source, against the file's size, without and with the
// entropy pass. Each byte is read once at most (a ratio of 1.00 at most
// with entropy); without it only what the parsers look at.
//
//   bytes_bench FILE...
#include <windows.h>

#include <atomic>
#include <cstdio>
#include <string>

#include "core/scan.h"
#include "windows/file_source.h"

namespace {

// The file as the scanner reads it, counting the bytes and the reads.
class CountingSource : public qvrc::ByteSource {
public:
    explicit CountingSource(qvrc::FileSource& file) : file_(file) {}
    uint64_t Size() const override { return file_.Size(); }
    size_t ReadAt(uint64_t offset, void* buffer, size_t count) override {
        size_t got = file_.ReadAt(offset, buffer, count);
        bytes += got;
        ++reads;
        return got;
    }
    std::atomic<uint64_t> bytes{0}, reads{0};  // the entropy pass reads on several threads

private:
    qvrc::FileSource& file_;
};

struct Cost {
    uint64_t bytes, reads;
};

bool Measure(const char* path, bool entropy, uint64_t& size, Cost& cost) {
    qvrc::FileSource file;
    std::string problem, name(path);
    if (!file.Open(std::wstring(name.begin(), name.end()), problem)) return false;  // ASCII
    CountingSource counted(file);
    qvrc::ScanOptions options;
    options.showEntropy = entropy;
    qvrc::ScanSource(counted, name, options);
    size = file.Size();
    cost = {counted.bytes, counted.reads};
    return !file.Failed();
}

}  // namespace

int main(int argc, char** argv) {
    std::printf("%12s %12s %6s %6s %12s %6s %6s  %s\n", "size", "read", "ratio", "reads", "entropy",
                "ratio", "reads", "file");
    double worst = 0;
    for (int i = 1; i < argc; ++i) {
        uint64_t size = 0;
        Cost plain, entropy;
        if (!Measure(argv[i], false, size, plain) || !Measure(argv[i], true, size, entropy)) {
            std::fprintf(stderr, "bytes_bench: cannot read %s\n", argv[i]);
            return 1;
        }
        double ratio = double(plain.bytes) / double(size),
               whole = double(entropy.bytes) / double(size);
        worst = whole > worst ? whole : worst;
        std::printf("%12llu %12llu %6.3f %6llu %12llu %6.3f %6llu  %s\n",
                    static_cast<unsigned long long>(size),
                    static_cast<unsigned long long>(plain.bytes), ratio,
                    static_cast<unsigned long long>(plain.reads),
                    static_cast<unsigned long long>(entropy.bytes), whole,
                    static_cast<unsigned long long>(entropy.reads), argv[i]);
    }
    std::printf("largest ratio with entropy: %.3f (goal 1.0 at most)\n", worst);
    return worst <= 1.0 ? 0 : 1;
}
