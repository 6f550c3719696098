// A name resolver under the tests' control, for every caller in this test
// program (libcurl's own resolver thread included): the program's own
// getaddrinfo stands before the C library's. Other names resolve as usual.
#pragma once

#include <chrono>

namespace stub_resolver {

// Never answers until release() (then: no such name).
inline constexpr const char* kHangingHost = "hang.apexloop.invalid";
// Answers 127.0.0.1 after a tenth of a second.
inline constexpr const char* kSlowHost = "slow.apexloop.invalid";

// Look-ups of the hanging name under way right now.
int waiting();
// Lets every hanging look-up end, now and from now on, until reset().
void release();
// Hanging again; waits (a while at most) for the released look-ups to end.
void reset();

}  // namespace stub_resolver
