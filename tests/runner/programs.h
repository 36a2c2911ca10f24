// Program texts that more than one of the runner's tests runs.
#pragma once

namespace kestrin_test {

// Words 000 LOAD M($002) | ADD M($003), 001 STOR M($004) | HALT, 002 5, 003 7.
inline constexpr const char* Sum =
    "; the sum of two numbers\n"
    "LOAD M($002)\n"
    "ADD M($003)\n"
    "STOR M($004)\n"
    "HALT\n"
    "$00 00 00 00 05\n"
    "$00 00 00 00 07\n";

}  // namespace kestrin_test
