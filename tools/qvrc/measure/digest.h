// Hash functions, from the platform (the Windows layer, digest_windows.h)
// or a well-kept library (OpenSSL in plain builds, digest_openssl.cpp):
// never written here. Without a provider, nothing is hashed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace qvrc {

enum class DigestAlgorithm { Md5, Sha1, Sha256, Sha384, Sha512 };

class Hasher {
public:
    virtual ~Hasher() = default;
    virtual void Update(const uint8_t* bytes, size_t count) = 0;
    virtual std::vector<uint8_t> Finish() = 0;
};

using HasherFactory = std::unique_ptr<Hasher> (*)(DigestAlgorithm algorithm);

void UseHasher(HasherFactory factory);
// Null when no provider is in use or it does not offer `algorithm`.
std::unique_ptr<Hasher> MakeHasher(DigestAlgorithm algorithm);

}  // namespace qvrc
