#pragma once
// What a fuzzer asserts about the code under test: a broken promise ends the run at once, so
// libFuzzer keeps the input that broke it.
#include <cstdlib>

namespace FuzzSupport {

inline void check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

}  // namespace FuzzSupport
