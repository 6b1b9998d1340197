// Ansible Vault files: a header line "$ANSIBLE_VAULT;1.1;AES256" (1.2 adds a
// label), then the encrypted payload as lines of hexadecimal digits, the
// second sign.
#include <cctype>
#include <string>
#include <vector>

#include "fields/text.h"
#include "formats/documents/documents.h"

namespace qvrc {
namespace {

constexpr char VAULT_HEADER[] = "$ANSIBLE_VAULT;";
constexpr size_t FIELD_LIMIT = 40;
constexpr size_t PAYLOAD_CHECKED = 1024;  // characters of the payload checked

// Splits at each semicolon and keeps empty fields. The loop runs while `at` is at most the size,
// so "a;" gives "a" and "", and an empty line gives one empty field.
std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> fields;
    for (size_t at = 0; at <= line.size();) {
        size_t end = line.find(';', at);
        if (end == std::string::npos) end = line.size();
        fields.push_back(line.substr(at, end - at));
        at = end + 1;
    }
    return fields;
}

}  // namespace

std::string AnsibleVaultName(const TextSample& sample, Report& report, TextName&) {
    const std::string& text = sample.text;
    // The minus one drops the literal's terminating NUL, leaving 15 characters to compare.
    if (text.compare(0, sizeof VAULT_HEADER - 1, VAULT_HEADER) != 0) return "";
    size_t end = text.find('\n');
    if (end == std::string::npos) return "";
    std::string header = text.substr(0, end);
    if (!header.empty() && header.back() == '\r') header.pop_back();
    std::vector<std::string> fields = Fields(header);
    // The first field is the marker itself, so three fields are what makes reading fields[1] and
    // fields[2] below valid; only fields[3] needs its own test.
    if (fields.size() < 3) return "";
    size_t hexDigits = 0;
    // Line breaks are skipped but still use up the 1024 characters, so fewer digits than that may
    // be checked.
    for (size_t i = end + 1; i < text.size() && i < end + 1 + PAYLOAD_CHECKED; ++i) {
        char c = text[i];
        if (c == '\n' || c == '\r') continue;
        if (!std::isxdigit(static_cast<unsigned char>(c))) return "";
        ++hexDigits;
    }
    // A header followed by nothing but line breaks is refused too.
    if (hexDigits == 0) return "";
    std::string line = "Ansible Vault encrypted data, format " +
                       Printable(report.texts, fields[1], FIELD_LIMIT) + ", " +
                       Printable(report.texts, fields[2], FIELD_LIMIT);
    if (fields.size() > 3)
        line += ", label \"" + Printable(report.texts, fields[3], FIELD_LIMIT) + "\"";
    return line;
}

}  // namespace qvrc
