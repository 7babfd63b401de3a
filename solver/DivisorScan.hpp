#pragma once

#include <cstdint>
#include <vector>

namespace acm {

// Every i in 1...count, ascending, with count % i == 0 or root % i == 0: the
// candidate list of the divisor scan, produced from the divisors of count and
// of root instead of a loop over the whole range. root may exceed count, in
// which case only its divisors up to count are taken. count == 0 gives an
// empty list; otherwise root must be at least 1, since root 0 would take every
// i in the range.
std::vector<std::uint64_t> scanDivisors(std::uint64_t count, std::uint64_t root);

// All positive divisors of n, ascending; n == 0 gives an empty list.
std::vector<std::uint64_t> divisorsOf(std::uint64_t n);

}  // namespace acm
