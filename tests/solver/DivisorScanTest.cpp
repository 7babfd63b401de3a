#include "solver/DivisorScan.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <functional>
#include <iterator>
#include <numeric>
#include <random>
#include <span>
#include <string>
#include <vector>

namespace acm {
namespace {

using u64 = std::uint64_t;

// Every modulo costs many times more under the sanitizers, so the checks that
// run the literal loop cover a smaller range there.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

// The scan exactly as the solver states it.
std::vector<u64> literalScan(u64 count, u64 root) {
    std::vector<u64> taken;
    for (u64 i = 1; i <= count; ++i) {
        if (count % i == 0 || root % i == 0) taken.push_back(i);
    }
    return taken;
}

// The root the solver pairs with a count at scale 100: the count is c * 100
// and the root is trunc(sqrt(c) * 100).
u64 scaledRoot(u64 count) {
    return static_cast<u64>(std::sqrt(static_cast<double>(count) / 100.0) * 100.0);
}

struct RootChoice {
    const char* name;
    u64 (*of)(u64 count);
};

// Roots above the count matter because only their divisors up to the count
// are taken; count + 1 shares no divisor but 1 with the count, 2 * count
// contributes doubled divisors interleaved with the count's own.
constexpr RootChoice kRootChoices[] = {
    {"scaled square root", scaledRoot},
    {"equal to count", [](u64 count) { return count; }},
    {"one", [](u64) -> u64 { return 1; }},
    {"count + 1", [](u64 count) { return count + 1; }},
    {"2 * count", [](u64 count) { return 2 * count; }},
};

// The divisor lists of every n up to a limit, built by walking the multiples
// of each d, so that d is listed for n exactly when n % d == 0, ascending. This
// answers the literal scan's divisibility questions for all small numbers at
// once, without any factorisation.
class DivisorSieve {
public:
    explicit DivisorSieve(std::uint32_t limit) : begin_(limit + 2, 0) {
        for (std::uint32_t d = 1; d <= limit; ++d) {
            for (std::uint32_t m = d; m <= limit; m += d) ++begin_[m + 1];
        }
        std::partial_sum(begin_.begin(), begin_.end(), begin_.begin());
        divisors_.resize(begin_.back());
        std::vector<std::size_t> next(begin_.begin(), begin_.end() - 1);
        for (std::uint32_t d = 1; d <= limit; ++d) {
            for (std::uint32_t m = d; m <= limit; m += d) divisors_[next[m]++] = d;
        }
    }

    std::span<const std::uint32_t> of(u64 n) const {
        return {divisors_.data() + begin_[n], divisors_.data() + begin_[n + 1]};
    }

private:
    std::vector<std::size_t> begin_;
    std::vector<std::uint32_t> divisors_;
};

TEST(ScanDivisors, MatchesLiteralScanForEveryCountUpTo100000) {
    const std::uint32_t lastCount = kSanitized ? 30000 : 100000;
    const DivisorSieve sieve(2 * lastCount);
    std::vector<u64> expected;
    for (u64 count = 1; count <= lastCount; ++count) {
        for (const RootChoice& choice : kRootChoices) {
            const u64 root = choice.of(count);
            // The i <= count dividing count or root, ascending and once each.
            const auto byCount = sieve.of(count);
            const auto byRoot = sieve.of(root);
            expected.clear();
            std::set_union(byCount.begin(), byCount.end(), byRoot.begin(),
                           std::upper_bound(byRoot.begin(), byRoot.end(), count),
                           std::back_inserter(expected));
            ASSERT_EQ(scanDivisors(count, root), expected)
                << "count " << count << ", root " << root << " (" << choice.name << ")";
        }
    }
}

TEST(ScanDivisors, MatchesLiteralScanForRandomCountsUpTo1e8) {
    // Counts are spread over every magnitude up to the limit, so that most
    // literal loops are short and the test stays quick. Each count is paired
    // with its scaled root or with a random root up to twice its size.
    const u64 limit = kSanitized ? 10'000'000 : 100'000'000;
    const int randomCounts = kSanitized ? 60 : 80;
    std::mt19937_64 random(20240611);
    std::vector<u64> counts = {limit, 99999989, 73513440, 2 * 3 * 5 * 7 * 11 * 13 * 17};
    std::erase_if(counts, [limit](u64 count) { return count > limit; });
    for (int i = 0; i < randomCounts; ++i) {
        const u64 bits = 1 + random() % 27;
        counts.push_back(1 + random() % std::min(u64{1} << bits, limit));
    }
    for (std::size_t i = 0; i < counts.size(); ++i) {
        const u64 count = counts[i];
        const u64 root = i % 2 == 0 ? scaledRoot(count) : 1 + random() % (2 * count);
        ASSERT_EQ(scanDivisors(count, root), literalScan(count, root))
            << "count " << count << ", root " << root;
    }
}

// For arguments far beyond a literal loop, divisors come in pairs d, n / d, so
// trial division up to sqrt(n) finds them all; the literal test is then applied
// to each of them.
std::vector<u64> scanByTrialDivision(u64 count, u64 root) {
    std::vector<u64> candidates;
    for (u64 n : {count, root}) {
        for (u64 d = 1; d <= n / d; ++d) {
            if (n % d == 0) candidates.insert(candidates.end(), {d, n / d});
        }
    }
    std::sort(candidates.begin(), candidates.end());
    candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
    std::erase_if(candidates, [&](u64 i) {
        return !(i <= count && (count % i == 0 || root % i == 0));
    });
    return candidates;
}

u64 nextPrime(u64 n) {
    auto isPrime = [](u64 m) {
        for (u64 d = 2; d <= m / d; ++d) {
            if (m % d == 0) return false;
        }
        return m >= 2;
    };
    while (!isPrime(n)) ++n;
    return n;
}

TEST(ScanDivisors, MatchesTrialDivisionForLargeCounts) {
    struct Case {
        u64 count;
        u64 root;
    };
    std::vector<Case> cases = {
        {96376119840000, scaledRoot(96376119840000)},  // c = 963761198400 at scale 100
        {99999999999973, scaledRoot(99999999999973)},  // prime count
        {u64{1} << 46, u64{205891132094649}},          // root 3^30 above the count
        {73513440ull * 73513440ull / 16, 73513440},    // many divisors in both
        {100000000000000, 100000000000000},
    };
    // Counts made of two primes of one size, from 5 to 23 bits, are the
    // hardest to split; the root shares the larger prime and exceeds the count.
    for (unsigned bits = 4; bits <= 22; ++bits) {
        const u64 p = nextPrime((u64{1} << bits) + 1);
        const u64 q = nextPrime(p + 1);
        cases.push_back({p * q, q * nextPrime(q + 1)});
    }
    for (const Case& c : cases) {
        EXPECT_EQ(scanDivisors(c.count, c.root), scanByTrialDivision(c.count, c.root))
            << "count " << c.count << ", root " << c.root;
    }
}

TEST(ScanDivisors, TakesRootDivisorsOnlyUpToTheCountNear1e18) {
    const u64 p = 999999937;
    const u64 q = 1000000007;
    EXPECT_EQ(scanDivisors(p * q, 3 * q), (std::vector<u64>{1, 3, p, q, 3 * q, p * q}));

    // A prime count gains only the powers of two that fit below it from a root
    // of 2^63.
    const u64 prime = 999999999999999989;
    std::vector<u64> expected;
    for (u64 power = 1; power < prime; power *= 2) expected.push_back(power);
    expected.push_back(prime);
    EXPECT_EQ(scanDivisors(prime, u64{1} << 63), expected);
}

TEST(ScanDivisors, ZeroCountTakesNothing) {
    EXPECT_TRUE(scanDivisors(0, 1).empty());
    EXPECT_TRUE(divisorsOf(0).empty());
}

struct PrimePower {
    u64 prime;
    unsigned exponent;
};

struct FactorisedCase {
    const char* name;
    std::vector<PrimePower> factorisation;
};

const FactorisedCase kHardCases[] = {
    {"one", {}},
    {"largest 64-bit prime", {{18446744073709551557ull, 1}}},
    {"largest prime below 10^18", {{999999999999999989, 1}}},
    {"2^61 - 1", {{2305843009213693951, 1}}},
    {"square of the largest 32-bit prime", {{4294967291, 2}}},
    {"cube of a prime above 2^21", {{2097143, 3}}},
    {"two primes just below 2^32", {{4294967279, 1}, {4294967291, 1}}},
    {"two primes just below 2^30", {{1073741783, 1}, {1073741789, 1}}},
    {"two primes around 10^9", {{999999937, 1}, {1000000007, 1}}},
    {"strong pseudoprime to every prime base up to 23",
     {{149491, 1}, {747451, 1}, {34233211, 1}}},
    {"2^64 - 1", {{3, 1}, {5, 1}, {17, 1}, {257, 1}, {641, 1}, {65537, 1}, {6700417, 1}}},
    {"2^63", {{2, 63}}},
    {"963761198400",
     {{2, 6}, {3, 4}, {5, 2}, {7, 1}, {11, 1}, {13, 1}, {17, 1}, {19, 1}, {23, 1}}},
    {"10^18", {{2, 18}, {5, 18}}},
    {"most divisors of any n up to 10^18",
     {{2, 8}, {3, 4}, {5, 2}, {7, 2}, {11, 1}, {13, 1}, {17, 1}, {19, 1}, {23, 1}, {29, 1},
      {31, 1}, {37, 1}}},
};

class DivisorsOfHardCase : public testing::TestWithParam<FactorisedCase> {};

// Ascending, every entry dividing n, d_i * d_(k-1-i) == n, and exactly as many
// entries as the factorisation has divisors: together these leave only the
// true divisor list.
TEST_P(DivisorsOfHardCase, ListsExactlyTheDivisors) {
    u64 n = 1;
    std::size_t divisorCount = 1;
    for (const PrimePower& power : GetParam().factorisation) {
        for (unsigned e = 0; e < power.exponent; ++e) n *= power.prime;
        divisorCount *= power.exponent + 1;
    }
    const std::vector<u64> divisors = divisorsOf(n);
    ASSERT_EQ(divisors.size(), divisorCount) << n;
    EXPECT_TRUE(std::adjacent_find(divisors.begin(), divisors.end(), std::greater_equal<>()) ==
                divisors.end())
        << n << " not strictly ascending";
    for (std::size_t i = 0; i < divisors.size(); ++i) {
        const u64 d = divisors[i];
        const u64 partner = divisors[divisors.size() - 1 - i];
        ASSERT_EQ(n % d, 0u) << d << " does not divide " << n;
        ASSERT_EQ(static_cast<unsigned __int128>(d) * partner, n) << d << " * " << partner;
    }
}

INSTANTIATE_TEST_SUITE_P(HardNumbers, DivisorsOfHardCase, testing::ValuesIn(kHardCases),
                         [](const testing::TestParamInfo<FactorisedCase>& info) {
                             std::string name;
                             for (const char* p = info.param.name; *p != '\0'; ++p) {
                                 const bool alnum = std::isalnum(static_cast<unsigned char>(*p));
                                 name += alnum ? *p : '_';
                             }
                             return name;
                         });

}  // namespace
}  // namespace acm
