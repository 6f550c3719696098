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

// A file may name many secrets, some of them inside the masks of others: each
// is masked where the text holds it, and no mask is masked again.
TEST(Secrets, MasksAreNotLookedThroughAgain) {
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::string> secrets;
        std::string shown;
    } cases[] = {
        {"the same short secret twice", R"j({"pushRegId":"*"})j", {"*", "*"}, R"j({"pushRegId":"****(1)"})j"},
        {"a secret that a mask holds", "a * b", {"*", "(1)"}, "a ****(1) b"},
        {"an escape elsewhere in the text", R"j({"t":"*","n":"a\nb"})j", {"*"}, R"j({"t":"****(1)","n":"a\nb"})j"},
        {"the escaped and the plain form", R"j(["*","\u002a"])j", {"*"}, R"j(["****(1)","****(1)"])j"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(apex::redactSecrets(c.text, c.secrets), c.shown);
    }
}
