// Plain (non-Windows) builds hash with OpenSSL's libcrypto; it puts itself
// in use before main runs. The library is loaded on the first hash asked
// for, not linked: most scans check no signature, and its loading would
// cost every start of the program more than the scan. The Windows build
// uses the platform's instead, loaded the same way.
#ifndef _WIN32
#include <dlfcn.h>
#include <openssl/evp.h>

#include "measure/digest.h"

namespace qvrc {
namespace {

constexpr char LIBCRYPTO[] = "libcrypto.so.3";  // OpenSSL 3, whose calls these are

// The few functions of the library that hashing uses; all null when it
// could not be loaded.
struct Libcrypto {
    decltype(&EVP_MD_CTX_new) newContext = nullptr;
    decltype(&EVP_MD_CTX_free) freeContext = nullptr;
    decltype(&EVP_DigestInit_ex) init = nullptr;
    decltype(&EVP_DigestUpdate) update = nullptr;
    decltype(&EVP_DigestFinal_ex) final = nullptr;
    decltype(&EVP_md5) md5 = nullptr;
    decltype(&EVP_sha1) sha1 = nullptr;
    decltype(&EVP_sha256) sha256 = nullptr;
    decltype(&EVP_sha384) sha384 = nullptr;
    decltype(&EVP_sha512) sha512 = nullptr;

    bool Loaded() const {
        return newContext && freeContext && init && update && final && md5 && sha1 && sha256 &&
               sha384 && sha512;
    }
};

template <typename Function>
void Resolve(void* library, const char* name, Function& function) {
    function = reinterpret_cast<Function>(dlsym(library, name));
}

// Loaded once, the first time, and kept for the process's life.
const Libcrypto& Crypto() {
    static const Libcrypto functions = [] {
        Libcrypto f;
        void* library = dlopen(LIBCRYPTO, RTLD_NOW | RTLD_LOCAL);
        if (!library) return f;
        Resolve(library, "EVP_MD_CTX_new", f.newContext);
        Resolve(library, "EVP_MD_CTX_free", f.freeContext);
        Resolve(library, "EVP_DigestInit_ex", f.init);
        Resolve(library, "EVP_DigestUpdate", f.update);
        Resolve(library, "EVP_DigestFinal_ex", f.final);
        Resolve(library, "EVP_md5", f.md5);
        Resolve(library, "EVP_sha1", f.sha1);
        Resolve(library, "EVP_sha256", f.sha256);
        Resolve(library, "EVP_sha384", f.sha384);
        Resolve(library, "EVP_sha512", f.sha512);
        return f;
    }();
    return functions;
}

class OpenSslHasher : public Hasher {
public:
    OpenSslHasher(const Libcrypto& crypto, const EVP_MD* md)
        : crypto_(crypto), context_(crypto.newContext()) {
        if (context_ && crypto_.init(context_, md, nullptr) != 1) {
            crypto_.freeContext(context_);
            context_ = nullptr;
        }
    }
    ~OpenSslHasher() override { crypto_.freeContext(context_); }
    bool Ready() const { return context_ != nullptr; }

    void Update(const uint8_t* bytes, size_t count) override {
        crypto_.update(context_, bytes, count);
    }
    std::vector<uint8_t> Finish() override {
        std::vector<uint8_t> digest(EVP_MAX_MD_SIZE);
        unsigned int size = 0;
        if (crypto_.final(context_, digest.data(), &size) != 1) size = 0;
        digest.resize(size);
        return digest;
    }

private:
    const Libcrypto& crypto_;
    EVP_MD_CTX* context_;
};

const EVP_MD* Md(const Libcrypto& crypto, DigestAlgorithm algorithm) {
    switch (algorithm) {
        case DigestAlgorithm::Md5:
            return crypto.md5();
        case DigestAlgorithm::Sha1:
            return crypto.sha1();
        case DigestAlgorithm::Sha256:
            return crypto.sha256();
        case DigestAlgorithm::Sha384:
            return crypto.sha384();
        case DigestAlgorithm::Sha512:
            return crypto.sha512();
    }
    return nullptr;
}

std::unique_ptr<Hasher> MakeOpenSslHasher(DigestAlgorithm algorithm) {
    const Libcrypto& crypto = Crypto();
    if (!crypto.Loaded()) return nullptr;
    const EVP_MD* md = Md(crypto, algorithm);
    if (!md) return nullptr;
    auto hasher = std::make_unique<OpenSslHasher>(crypto, md);
    return hasher->Ready() ? std::move(hasher) : nullptr;
}

// The comma expression calls UseHasher while this constant is initialized. `provider` gets its
// null before any such dynamic initialization, so it cannot overwrite the factory, whatever order
// the files are initialized in.
const bool OPENSSL_IN_USE = (UseHasher(MakeOpenSslHasher), true);

}  // namespace
}  // namespace qvrc
#endif
