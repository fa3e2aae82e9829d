/*
 * Tests how `AdbOutput` judges connect and pair results from exit code and text, and how it merges
 * stdout and stderr into one trimmed text.
 */
#include <gtest/gtest.h>

#include "adb/runner.h"

using namespace tarvintel_core;

// A non-zero exit always fails. A zero exit fails when either stream carries a failure phrase,
// matched regardless of case. A number after a colon in an address, such as 10061, is a port and
// not an error code, while "(10060)" or "error 10061" is.
TEST(Succeeded, JudgesConnectAndPairResults) {
    struct Case {
        int exit_code;
        const char* out;
        const char* err;
        bool want;
    } cases[] = {
        {0, "connected to 10.0.0.5:5555", "", true},
        {0, "failed to connect to 10.0.0.5:5555", "", false},
        {1, "", "", false},
        {0, "", "UnAbLe to connect", false},
        {0, "failed to connect to '127.0.0.1:1': Connection refused\n", "", false},
        // The port in an address is no error code.
        {0, "connected to 192.168.1.5:10061", "", true},
        {0, "already connected to 10.0.0.10060:5555", "", true},
        {0, "cannot connect to 10.0.0.5:5555: (10060)", "", false},
        {0, "error 10061", "", false},
        {0, "Successfully paired to 10.0.0.5:37001 [guid=adb-X]", "", true},
        {0, "No host in '127.0.0.1:16102:5555:5555'", "", false},
        {0, "", "unknown host phone.lan", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.out);
        // The fields are given in the order stdout, stderr, exit code.
        AdbOutput o{c.out, c.err, c.exit_code};
        EXPECT_EQ(o.succeeded(), c.want);
    }
}

// Each stream is trimmed, including "\r". The two are joined with "\n" only when both are
// non-empty, and two blank streams give "".
TEST(CombinedText, TrimsAndJoins) {
    EXPECT_EQ((AdbOutput{"  ok \r\n", "", 0}.combined_text()), "ok");
    EXPECT_EQ((AdbOutput{"a\n", " b ", 0}.combined_text()), "a\nb");
    EXPECT_EQ((AdbOutput{"", " b ", 0}.combined_text()), "b");
    EXPECT_EQ((AdbOutput{" ", "\n", 0}.combined_text()), "");
}
