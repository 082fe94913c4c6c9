/*
 * Keeps a run-long list of secret byte strings and replaces each occurrence of each one with '*'
 * of equal length, so redacted text keeps its length and offsets; registering an empty or already
 * listed secret changes nothing.
 */
#include "core/trace_secrets.h"

#include <algorithm>
#include <vector>

namespace klv {

namespace {
std::vector<std::string>& Secrets() {
    static std::vector<std::string> secrets;
    return secrets;
}
} // namespace

void RegisterTraceSecret(std::string_view secret) {
    if (secret.empty())
        return;
    auto& secrets = Secrets();
    if (std::find(secrets.begin(), secrets.end(), secret) == secrets.end())
        secrets.emplace_back(secret);
}

std::string RedactSecrets(std::string_view bytes) {
    std::string out(bytes);
    for (const std::string& secret : Secrets())
        for (std::size_t at = out.find(secret); at != std::string::npos;
             at = out.find(secret, at + secret.size()))
            out.replace(at, secret.size(), secret.size(), '*');
    return out;
}

} // namespace klv
