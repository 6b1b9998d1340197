// Plain (non-Windows) builds hash with OpenSSL's libcrypto; it puts itself
// in use before main runs. The Windows build uses the platform's instead.
#ifndef _WIN32
#include <openssl/evp.h>

#include "measure/digest.h"

namespace qvrc {
namespace {

class OpenSslHasher : public Hasher {
public:
    explicit OpenSslHasher(const EVP_MD* md) : context_(EVP_MD_CTX_new()) {
        if (context_ && EVP_DigestInit_ex(context_, md, nullptr) != 1) {
            EVP_MD_CTX_free(context_);
            context_ = nullptr;
        }
    }
    ~OpenSslHasher() override { EVP_MD_CTX_free(context_); }
    bool Ready() const { return context_ != nullptr; }

    void Update(const uint8_t* bytes, size_t count) override {
        EVP_DigestUpdate(context_, bytes, count);
    }
    std::vector<uint8_t> Finish() override {
        std::vector<uint8_t> digest(EVP_MAX_MD_SIZE);
        unsigned int size = 0;
        if (EVP_DigestFinal_ex(context_, digest.data(), &size) != 1) size = 0;
        digest.resize(size);
        return digest;
    }

private:
    EVP_MD_CTX* context_;
};

const EVP_MD* Md(DigestAlgorithm algorithm) {
    switch (algorithm) {
        case DigestAlgorithm::Md5:
            return EVP_md5();
        case DigestAlgorithm::Sha1:
            return EVP_sha1();
        case DigestAlgorithm::Sha256:
            return EVP_sha256();
        case DigestAlgorithm::Sha384:
            return EVP_sha384();
        case DigestAlgorithm::Sha512:
            return EVP_sha512();
    }
    return nullptr;
}

std::unique_ptr<Hasher> MakeOpenSslHasher(DigestAlgorithm algorithm) {
    const EVP_MD* md = Md(algorithm);
    if (!md) return nullptr;
    auto hasher = std::make_unique<OpenSslHasher>(md);
    return hasher->Ready() ? std::move(hasher) : nullptr;
}

const bool OPENSSL_IN_USE = (UseHasher(MakeOpenSslHasher), true);

}  // namespace
}  // namespace qvrc
#endif
