/*
 * Keeps one hasher factory for the whole program: UseHasher sets it, MakeHasher calls it.
 */
#include "measure/digest.h"

namespace qvrc {
namespace {

HasherFactory provider = nullptr;

}  // namespace

void UseHasher(HasherFactory factory) { provider = factory; }

std::unique_ptr<Hasher> MakeHasher(DigestAlgorithm algorithm) {
    return provider ? provider(algorithm) : nullptr;
}

}  // namespace qvrc
