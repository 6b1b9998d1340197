// The Windows layer's hash functions: the platform's (CNG, bcrypt).
// Included through windows_layer.h, it puts itself in use before main runs.
// The library is loaded on the first hash asked for, from the system
// folder only: most scans check no signature, and its import would cost
// every scan the library's loading.
#pragma once

#include <windows.h>
#include <bcrypt.h>

#include <memory>

#include "measure/digest.h"

namespace qvrc {

// The few functions of the library that hashing uses; all null when it
// could not be loaded.
struct BcryptFunctions {
    decltype(&BCryptOpenAlgorithmProvider) openAlgorithm = nullptr;
    decltype(&BCryptCloseAlgorithmProvider) closeAlgorithm = nullptr;
    decltype(&BCryptCreateHash) createHash = nullptr;
    decltype(&BCryptHashData) hashData = nullptr;
    decltype(&BCryptGetProperty) getProperty = nullptr;
    decltype(&BCryptFinishHash) finishHash = nullptr;
    decltype(&BCryptDestroyHash) destroyHash = nullptr;

    bool Loaded() const {
        return openAlgorithm && closeAlgorithm && createHash && hashData && getProperty &&
               finishHash && destroyHash;
    }
};

template <typename Function>
void Resolve(HMODULE library, const char* name, Function& function) {
    function = reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(library, name)));
}

// Loaded once, the first time, and kept for the process's life.
inline const BcryptFunctions& Bcrypt() {
    static const BcryptFunctions functions = [] {
        BcryptFunctions f;
        HMODULE library = LoadLibraryExW(L"bcrypt.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        if (!library) return f;
        Resolve(library, "BCryptOpenAlgorithmProvider", f.openAlgorithm);
        Resolve(library, "BCryptCloseAlgorithmProvider", f.closeAlgorithm);
        Resolve(library, "BCryptCreateHash", f.createHash);
        Resolve(library, "BCryptHashData", f.hashData);
        Resolve(library, "BCryptGetProperty", f.getProperty);
        Resolve(library, "BCryptFinishHash", f.finishHash);
        Resolve(library, "BCryptDestroyHash", f.destroyHash);
        return f;
    }();
    return functions;
}

class BcryptHasher : public Hasher {
public:
    BcryptHasher(const BcryptFunctions& bcrypt, const wchar_t* algorithm) : bcrypt_(bcrypt) {
        if (bcrypt_.openAlgorithm(&provider_, algorithm, nullptr, 0) != 0) provider_ = nullptr;
        if (provider_ && bcrypt_.createHash(provider_, &hash_, nullptr, 0, nullptr, 0, 0) != 0)
            hash_ = nullptr;
    }
    ~BcryptHasher() override {
        if (hash_) bcrypt_.destroyHash(hash_);
        if (provider_) bcrypt_.closeAlgorithm(provider_, 0);
    }
    bool Ready() const { return hash_ != nullptr; }

    void Update(const uint8_t* bytes, size_t count) override {
        bcrypt_.hashData(hash_, const_cast<PUCHAR>(bytes), static_cast<ULONG>(count), 0);
    }
    std::vector<uint8_t> Finish() override {
        DWORD size = 0;
        ULONG got = 0;
        if (bcrypt_.getProperty(hash_, BCRYPT_HASH_LENGTH, reinterpret_cast<PUCHAR>(&size),
                                sizeof size, &got, 0) != 0)
            return {};
        std::vector<uint8_t> digest(size);
        if (bcrypt_.finishHash(hash_, digest.data(), size, 0) != 0) digest.clear();
        return digest;
    }

private:
    const BcryptFunctions& bcrypt_;
    BCRYPT_ALG_HANDLE provider_ = nullptr;
    BCRYPT_HASH_HANDLE hash_ = nullptr;
};

inline std::unique_ptr<Hasher> MakeBcryptHasher(DigestAlgorithm algorithm) {
    const BcryptFunctions& bcrypt = Bcrypt();
    if (!bcrypt.Loaded()) return nullptr;
    const wchar_t* name = algorithm == DigestAlgorithm::Md5      ? BCRYPT_MD5_ALGORITHM
                          : algorithm == DigestAlgorithm::Sha1   ? BCRYPT_SHA1_ALGORITHM
                          : algorithm == DigestAlgorithm::Sha256 ? BCRYPT_SHA256_ALGORITHM
                          : algorithm == DigestAlgorithm::Sha384 ? BCRYPT_SHA384_ALGORITHM
                                                                 : BCRYPT_SHA512_ALGORITHM;
    auto hasher = std::make_unique<BcryptHasher>(bcrypt, name);
    if (!hasher->Ready()) return nullptr;
    return hasher;
}

inline const bool BCRYPT_IN_USE = (UseHasher(MakeBcryptHasher), true);

}  // namespace qvrc
