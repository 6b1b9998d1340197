// What built a program, from the marks that compilers and language runtimes
// leave in it: Go's build information, the Rust standard library's source
// paths, and the compilers an ELF .comment section names. Each looks at one
// bounded block of one section, never at the whole file.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "fields/text_policy.h"
#include "read/reader.h"

namespace qvrc {

// Go puts its build information at the start of its section (ELF
// .go.buildinfo, PE .data); Rust's paths lie among the read-only data.
constexpr size_t GO_SEARCH = 64 * 1024;
constexpr size_t RUST_SEARCH = 2 << 20;
constexpr size_t COMMENT_LIMIT = 4096;

// Up to `size` bytes at a virtual address of the program as loaded, from
// the format's own tables; fewer or none where the file holds less.
using AddressReader = std::function<std::vector<uint8_t>(uint64_t address, size_t size)>;

// "Go 1.19.8" or "Go 1.19.8 (module example.com/hello)" when the block
// holds Go's build information at a 16-byte boundary; empty otherwise.
// Before Go 1.18 it holds the addresses of the version's and the module
// information's string headers, which `read` follows; bare "Go" where
// they lead nowhere.
std::string GoBuildInfo(TextPolicy texts, const std::vector<uint8_t>& block,
                        const AddressReader& read = {});

// "Rust (rustc 1.63.0)", or "Rust (rustc commit 4b91a6e)" for a commit of
// unknown version, from the standard library's source paths; empty if none.
std::string RustMarker(const std::vector<uint8_t>& block);

// The compilers and linkers named in an ELF .comment section, e.g.
// "GCC 12.2.0 (Debian 12.2.0-14)", "Clang 14.0.6 (Debian)", "LLD 14.0.6".
std::vector<std::string> CommentCompilers(TextPolicy texts, const std::vector<uint8_t>& comment);

}  // namespace qvrc
