// A registered password never stands in a byte trace, wherever it sits in the
// bytes and however often; other bytes pass unchanged.
#include <gtest/gtest.h>

#include "core/trace_secrets.h"

using namespace klv;

TEST(TraceSecrets, RegisteredSecretsAreStarredWhereverTheyStand) {
    RegisterTraceSecret("tulpe");
    RegisterTraceSecret(""); // ignored: an empty text would match everywhere
    const struct {
        const char* bytes;
        const char* traced;
    } cases[] = {
        {"002075076000000001ptulpe", "002075076000000001p*****"},
        {"ptulpetulpe\r", "p**********\r"},
        {"Q\r", "Q\r"},
        {"tulp", "tulp"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RedactSecrets(c.bytes), c.traced) << c.bytes;
}
