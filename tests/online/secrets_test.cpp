// Masking secrets on the console: every secret, whatever its length.
#include <gtest/gtest.h>

#include "online/Secrets.h"

TEST(Secrets, EverySecretIsMaskedWhateverItsLength) {
    struct Case {
        const char* what;
        std::string text, secret, shown;
    } cases[] = {
        {"one character", R"j({"pushRegId":"r"})j", "r", R"j({"pushRegId":"****(1)"})j"},
        {"five characters", "token=Zx9_q&x=1", "Zx9_q", "token=****(5)&x=1"},
        {"at both ends", "a-1 and a-1", "a-1", "****(3) and ****(3)"},
        {"six and more, inside other text too", "idabcdef12", "abcdef", "id****(6)12"},
        {"twelve and more keep four characters", "x 0123456789ab", "0123456789ab", "x 0123****(12)"},
        {"a short one inside a word is not the secret", R"j({"userName":"Ann-Kathrin","pushRegId":"Ann"})j", "Ann",
         R"j({"userName":"Ann-Kathrin","pushRegId":"****(3)"})j"},
        {"empty: nothing to mask", "some text", "", "some text"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(apex::redactSecrets(c.text, {c.secret}), c.shown);
    }
}
