#pragma once
// Ceiling division for threadgroup counts.

// 0 when a is 0, else the smallest count of b-sized groups that covers a, in unsigned 64-bit
// arithmetic. Computed as (a - 1) / b + 1, which equals (a + b - 1) / b wherever that does not
// wrap around, and stays right near the top of the range. A zero group size gives 0 groups.
constexpr unsigned long DivideRoundUp(unsigned long a, unsigned long b) {
    if (a == 0 || b == 0) return 0;
    return (a - 1) / b + 1;
}
