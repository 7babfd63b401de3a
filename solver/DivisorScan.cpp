#include "solver/DivisorScan.hpp"

#include <algorithm>
#include <cassert>
#include <iterator>
#include <numeric>

namespace acm {
namespace {

using u64 = std::uint64_t;
using u128 = unsigned __int128;

// Factors below this bound are removed by plain division; what remains has no
// prime factor below it, so a remainder under its square is already prime.
constexpr u64 kTrialDivisionBound = 1024;

struct PrimePower {
    u64 prime;
    unsigned exponent;
};

// The product is formed in 128 bits because both operands may be close to
// 2^64.
u64 mulMod(u64 a, u64 b, u64 modulus) {
    return static_cast<u64>(static_cast<u128>(a) * b % modulus);
}

u64 powMod(u64 base, u64 exponent, u64 modulus) {
    u64 result = 1 % modulus;
    base %= modulus;
    while (exponent != 0) {
        if ((exponent & 1) != 0) result = mulMod(result, base, modulus);
        base = mulMod(base, base, modulus);
        exponent >>= 1;
    }
    return result;
}

// Miller-Rabin with the first twelve primes as bases, which has no strong
// pseudoprime below 2^64, so the answer is exact for every 64-bit n.
bool isPrime(u64 n) {
    constexpr u64 bases[] = {2, 3, 5, 7, 11, 13, 17, 19, 23, 29, 31, 37};
    if (n < 2) return false;
    for (u64 base : bases) {
        if (n % base == 0) return n == base;
    }
    u64 oddPart = n - 1;
    unsigned twos = 0;
    while ((oddPart & 1) == 0) {
        oddPart >>= 1;
        ++twos;
    }
    for (u64 base : bases) {
        u64 x = powMod(base, oddPart, n);
        if (x == 1 || x == n - 1) continue;
        bool reachedMinusOne = false;
        for (unsigned i = 1; i < twos && !reachedMinusOne; ++i) {
            x = mulMod(x, x, n);
            reachedMinusOne = x == n - 1;
        }
        if (!reachedMinusOne) return false;
    }
    return true;
}

u64 distance(u64 a, u64 b) { return a > b ? a - b : b - a; }

// A proper factor of the odd composite n by Brent's variant of Pollard's rho.
// The walks x -> x^2 + c start at 2 with c = 1, 2, ... in turn, so the factor
// found, and the time it takes, are the same on every run.
u64 rhoFactor(u64 n) {
    assert(n % 2 == 1 && !isPrime(n));
    // Differences are multiplied together and tested with one gcd per batch,
    // since a gcd costs far more than a modular product.
    constexpr u64 batchSize = 128;
    for (u64 c = 1;; ++c) {
        // The sum is reduced without forming square + c, which could pass
        // 2^64 when n is close to it.
        auto step = [n, c](u64 x) {
            const u64 square = mulMod(x, x, n);
            return square >= n - c ? square - (n - c) : square + c;
        };
        u64 tortoise = 2;
        u64 hare = 2;
        u64 batchStart = 2;
        u64 product = 1;
        u64 factor = 1;
        for (u64 stretch = 1; factor == 1; stretch *= 2) {
            tortoise = hare;
            for (u64 i = 0; i < stretch; ++i) hare = step(hare);
            for (u64 done = 0; done < stretch && factor == 1; done += batchSize) {
                batchStart = hare;
                const u64 steps = std::min(batchSize, stretch - done);
                for (u64 i = 0; i < steps; ++i) {
                    hare = step(hare);
                    product = mulMod(product, distance(tortoise, hare), n);
                }
                factor = std::gcd(product, n);
            }
        }
        if (factor == n) {
            // The batch overshot: either several factors met in the same
            // batch or the product hit zero. Retrace it one step at a time.
            do {
                batchStart = step(batchStart);
                factor = std::gcd(distance(tortoise, batchStart), n);
            } while (factor == 1);
        }
        if (factor != n) return factor;
    }
}

void collectPrimeFactors(u64 n, std::vector<u64>& primes) {
    if (n == 1) return;
    if (isPrime(n)) {
        primes.push_back(n);
        return;
    }
    const u64 factor = rhoFactor(n);
    collectPrimeFactors(factor, primes);
    collectPrimeFactors(n / factor, primes);
}

std::vector<PrimePower> factorize(u64 n) {
    assert(n != 0);
    std::vector<PrimePower> powers;
    auto divideOut = [&n, &powers](u64 prime) {
        unsigned exponent = 0;
        while (n % prime == 0) {
            n /= prime;
            ++exponent;
        }
        if (exponent != 0) powers.push_back({prime, exponent});
    };
    // Odd composites never divide here: their prime factors are gone by the
    // time they come up.
    divideOut(2);
    for (u64 d = 3; d < kTrialDivisionBound && d * d <= n; d += 2) divideOut(d);
    if (n == 1) return powers;
    if (n < kTrialDivisionBound * kTrialDivisionBound) {
        powers.push_back({n, 1});
        return powers;
    }
    std::vector<u64> large;
    collectPrimeFactors(n, large);
    std::sort(large.begin(), large.end());
    for (u64 prime : large) {
        if (!powers.empty() && powers.back().prime == prime) {
            ++powers.back().exponent;
        } else {
            powers.push_back({prime, 1});
        }
    }
    return powers;
}

}  // namespace

std::vector<u64> divisorsOf(u64 n) {
    if (n == 0) return {};
    // Multiplying a sorted list by p keeps it sorted, so each prime's
    // multiples are merged in rather than the whole list sorted at the end,
    // which for numbers with many divisors would cost most of the time.
    std::vector<u64> divisors{1};
    std::vector<u64> multiples;
    std::vector<u64> merged;
    for (const PrimePower& power : factorize(n)) {
        multiples.assign(divisors.begin(), divisors.end());
        for (unsigned e = 1; e <= power.exponent; ++e) {
            for (u64& multiple : multiples) multiple *= power.prime;
            merged.clear();
            std::merge(divisors.begin(), divisors.end(), multiples.begin(), multiples.end(),
                       std::back_inserter(merged));
            divisors.swap(merged);
        }
    }
    return divisors;
}

std::vector<u64> scanDivisors(u64 count, u64 root) {
    if (count == 0) return {};
    // Every i divides 0, so root 0 would ask for the whole range 1...count;
    // the caller never passes it.
    assert(root != 0);
    std::vector<u64> fromCount = divisorsOf(count);
    if (root == count) return fromCount;
    std::vector<u64> fromRoot = divisorsOf(root);
    fromRoot.erase(std::upper_bound(fromRoot.begin(), fromRoot.end(), count), fromRoot.end());
    std::vector<u64> candidates;
    candidates.reserve(fromCount.size() + fromRoot.size());
    std::set_union(fromCount.begin(), fromCount.end(), fromRoot.begin(), fromRoot.end(),
                   std::back_inserter(candidates));
    return candidates;
}

}  // namespace acm
