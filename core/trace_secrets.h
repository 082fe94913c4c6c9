// Secrets that must never stand in a trace. Whoever sends a password
// registers its bytes here first; the byte traces of every channel pass what
// they print through RedactSecrets, so whichever trace category is switched
// on, the password shows as '*'. One thread owns it, as it owns the links.
#pragma once

#include <string>
#include <string_view>

namespace klv {

// Remembers `secret` (the bytes as they go on the wire) for the rest of the
// run; an empty text is ignored.
void RegisterTraceSecret(std::string_view secret);

// The bytes with every registered secret in them replaced by '*' of the same
// length.
std::string RedactSecrets(std::string_view bytes);

} // namespace klv
