// The Windows layer's hash functions: the platform's (CNG, bcrypt).
// Included through windows_layer.h, it puts itself in use before main runs.
#pragma once

#include <windows.h>
#include <bcrypt.h>

#include <memory>

#include "measure/digest.h"

namespace qvrc {

class BcryptHasher : public Hasher {
public:
    explicit BcryptHasher(const wchar_t* algorithm) {
        if (BCryptOpenAlgorithmProvider(&provider_, algorithm, nullptr, 0) != 0) provider_ = nullptr;
        if (provider_ && BCryptCreateHash(provider_, &hash_, nullptr, 0, nullptr, 0, 0) != 0)
            hash_ = nullptr;
    }
    ~BcryptHasher() override {
        if (hash_) BCryptDestroyHash(hash_);
        if (provider_) BCryptCloseAlgorithmProvider(provider_, 0);
    }
    bool Ready() const { return hash_ != nullptr; }

    void Update(const uint8_t* bytes, size_t count) override {
        BCryptHashData(hash_, const_cast<PUCHAR>(bytes), static_cast<ULONG>(count), 0);
    }
    std::vector<uint8_t> Finish() override {
        DWORD size = 0;
        ULONG got = 0;
        if (BCryptGetProperty(hash_, BCRYPT_HASH_LENGTH, reinterpret_cast<PUCHAR>(&size),
                              sizeof size, &got, 0) != 0)
            return {};
        std::vector<uint8_t> digest(size);
        if (BCryptFinishHash(hash_, digest.data(), size, 0) != 0) digest.clear();
        return digest;
    }

private:
    BCRYPT_ALG_HANDLE provider_ = nullptr;
    BCRYPT_HASH_HANDLE hash_ = nullptr;
};

inline std::unique_ptr<Hasher> MakeBcryptHasher(DigestAlgorithm algorithm) {
    const wchar_t* name = algorithm == DigestAlgorithm::Md5      ? BCRYPT_MD5_ALGORITHM
                          : algorithm == DigestAlgorithm::Sha1   ? BCRYPT_SHA1_ALGORITHM
                          : algorithm == DigestAlgorithm::Sha256 ? BCRYPT_SHA256_ALGORITHM
                          : algorithm == DigestAlgorithm::Sha384 ? BCRYPT_SHA384_ALGORITHM
                                                                 : BCRYPT_SHA512_ALGORITHM;
    auto hasher = std::make_unique<BcryptHasher>(name);
    if (!hasher->Ready()) return nullptr;
    return hasher;
}

inline const bool BCRYPT_IN_USE = (UseHasher(MakeBcryptHasher), true);

}  // namespace qvrc
