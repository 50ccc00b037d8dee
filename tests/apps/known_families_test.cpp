// The bounds from every intersection on problems whose answer is known without them: the
// family-wise error of equicorrelated two-sided z-tests at the Bonferroni threshold, and the
// two-terminal reliability of small networks whose events are their minimal paths being up. The
// batch program must prove both sides, hold the truth and end with status 0; data that no
// distribution has must never give an interval, however the methods that found it out cross.
#include <gtest/gtest.h>

#include <gmpxx.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "numeric/exact_number.h"
#include "numeric/number_text.h"
#include "tests/support/batch_runs.h"
#include "tests/support/run_program.h"

namespace unionbound {
namespace {

using Json = nlohmann::json;
using testing::ProgramRun;
using testing::RunBatch;
using testing::RunJson;
using testing::ScratchDirectory;

// Every subset of 1 .. m of n items in the file's order: by size, then lexicographically.
template <class Visit>
void EachSubset(int n, int m, Visit&& visit) {
  for (int k = 1; k <= m; ++k) {
    std::vector<int> chosen(static_cast<std::size_t>(k));
    for (int i = 0; i < k; ++i) {
      chosen[static_cast<std::size_t>(i)] = i;
    }
    while (true) {
      visit(chosen);
      int i = k - 1;
      while (i >= 0 && chosen[static_cast<std::size_t>(i)] == n - k + i) {
        --i;
      }
      if (i < 0) {
        break;
      }
      ++chosen[static_cast<std::size_t>(i)];
      for (int j = i + 1; j < k; ++j) {
        chosen[static_cast<std::size_t>(j)] = chosen[static_cast<std::size_t>(j - 1)] + 1;
      }
    }
  }
}

// ---- Networks: each edge up with probability 9/10, independently.

struct Network {
  const char* name;
  int nodes;
  std::vector<std::pair<int, int>> edges;
  int m;
};

// The minimal paths from node 0 to the last node, each as a bit mask of its edges.
std::vector<std::uint32_t> MinimalPaths(const Network& net) {
  std::vector<std::uint32_t> paths;
  std::vector<bool> seen(static_cast<std::size_t>(net.nodes), false);
  const auto walk = [&](const auto& self, int node, std::uint32_t used) -> void {
    if (node == net.nodes - 1) {
      paths.push_back(used);
      return;
    }
    for (std::size_t e = 0; e < net.edges.size(); ++e) {
      const auto [a, b] = net.edges[e];
      const int next = a == node ? b : b == node ? a : -1;
      if (next >= 0 && !seen[static_cast<std::size_t>(next)]) {
        seen[static_cast<std::size_t>(next)] = true;
        self(self, next, used | (1U << e));
        seen[static_cast<std::size_t>(next)] = false;
      }
    }
  };
  seen[0] = true;
  walk(walk, 0, 0);
  return paths;
}

Rational PowerOf(const Rational& p, int k) {
  Rational power = 1;
  for (int i = 0; i < k; ++i) {
    power *= p;
  }
  return power;
}

// 9/10 to the k as the decimal it is, 0.9^2 = "0.81".
std::string NinesDecimal(int k) {
  mpz_class digits;
  mpz_ui_pow_ui(digits.get_mpz_t(), 9, static_cast<unsigned long>(k));
  std::string text = digits.get_str();
  text.insert(0, static_cast<std::size_t>(k + 1) - std::min(text.size(), std::size_t(k + 1)), '0');
  return text.substr(0, text.size() - static_cast<std::size_t>(k)) + "." +
         text.substr(text.size() - static_cast<std::size_t>(k));
}

// The probability that each set of up to m paths is up together, in the file's order.
std::string PathsFile(const Network& net, const std::vector<std::uint32_t>& paths) {
  std::ostringstream file;
  EachSubset(static_cast<int>(paths.size()), net.m, [&](const std::vector<int>& chosen) {
    std::uint32_t edges = 0;
    for (const int path : chosen) {
      edges |= paths[static_cast<std::size_t>(path)];
    }
    file << NinesDecimal(__builtin_popcount(edges)) << ' ';
  });
  return file.str();
}

const Network kGrid3x3{"grid 3x3",
                       9,
                       {{0, 1},
                        {1, 2},
                        {3, 4},
                        {4, 5},
                        {6, 7},
                        {7, 8},
                        {0, 3},
                        {3, 6},
                        {1, 4},
                        {4, 7},
                        {2, 5},
                        {5, 8}},
                       2};

class NetworkCase : public ::testing::TestWithParam<Network> {};

TEST_P(NetworkCase, ReliabilityIsPinnedByThePaths) {
  const Network& net = GetParam();
  const std::vector<std::uint32_t> paths = MinimalPaths(net);
  const int n = static_cast<int>(paths.size());
  const std::string file = PathsFile(net, paths);
  // The truth: every state of the edges in which some path is up.
  const Rational p(9, 10);
  const auto edge_count = static_cast<int>(net.edges.size());
  Rational truth = 0;
  for (std::uint32_t state = 0; state < (1U << edge_count); ++state) {
    bool connected = false;
    for (const std::uint32_t path : paths) {
      connected = connected || (path & state) == path;
    }
    if (connected) {
      const int up = __builtin_popcount(state);
      truth += PowerOf(p, up) * PowerOf(Rational(1) - p, edge_count - up);
    }
  }
  ScratchDirectory dir;
  dir.Write("p.txt", file);
  const Json report = RunJson(
      dir,
      "--n " + std::to_string(n) + " --m " + std::to_string(net.m) + " --prob p.txt --individual",
      0);
  const Json& individual = report["individual"];
  const Rational lower(individual["lower"]["fraction"].get<std::string>());
  const Rational upper(individual["upper"]["fraction"].get<std::string>());
  EXPECT_TRUE(individual["lower"]["sharp"]) << net.name;
  EXPECT_TRUE(individual["upper"]["sharp"]) << net.name;
  EXPECT_LE(lower, truth) << net.name;
  EXPECT_GE(upper, truth) << net.name;
}

// The bridge, ladders and a grid, node 0 to the last node; m = 3 pins the bridge.
INSTANTIATE_TEST_SUITE_P(
    Paths, NetworkCase,
    ::testing::Values(
        Network{"bridge", 4, {{0, 1}, {0, 2}, {1, 2}, {1, 3}, {2, 3}}, 2},
        Network{"bridge", 4, {{0, 1}, {0, 2}, {1, 2}, {1, 3}, {2, 3}}, 3},
        Network{"ladder 2x3", 6, {{0, 1}, {1, 2}, {3, 4}, {4, 5}, {0, 3}, {1, 4}, {2, 5}}, 2},
        Network{"ladder 2x3", 6, {{0, 1}, {1, 2}, {3, 4}, {4, 5}, {0, 3}, {1, 4}, {2, 5}}, 3},
        kGrid3x3),
    [](const ::testing::TestParamInfo<Network>& info) {
      std::string name = info.param.name;
      for (char& c : name) {
        if (c == ' ') {
          c = '_';
        }
      }
      return name + "_m" + std::to_string(info.param.m);
    });

// The grid's paths with five orders: some 1,600 rows, whose dense inversion in doubles takes
// seconds. A time limit ends the run near it all the same, with the interval of the methods
// that finished and status 7; before, the run went on to the end of an inversion (3.2 s for
// 1.5 s), and a limit that cut the first inversion short ended it with a crash.
class NetworkTimeLimit : public ::testing::TestWithParam<double> {};

TEST_P(NetworkTimeLimit, EndsNearTheLimitWithAnInterval) {
  const double limit = GetParam();
  Network net = kGrid3x3;
  net.m = 5;
  const std::vector<std::uint32_t> paths = MinimalPaths(net);
  ScratchDirectory dir;
  dir.Write("p.txt", PathsFile(net, paths));
  const auto start = std::chrono::steady_clock::now();
  const Json report =
      RunJson(dir,
              "--n " + std::to_string(paths.size()) +
                  " --m 5 --prob p.txt --individual --time-limit " + std::to_string(limit),
              7);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_LT(seconds, limit + 0.7);
  const Json& individual = report["individual"];
  EXPECT_FALSE(individual["gave_up"].is_null());
  EXPECT_TRUE(individual["lower"]["value"].is_number());
  EXPECT_TRUE(individual["upper"]["value"].is_number());
  EXPECT_LE(individual["lower"]["value"].get<double>(), individual["upper"]["value"].get<double>());
}

INSTANTIATE_TEST_SUITE_P(Limits, NetworkTimeLimit, ::testing::Values(0.01, 1.5),
                         [](const auto& info) { return info.index == 0 ? "Least" : "Seconds"; });

// ---- Multiple testing: n two-sided z-tests at level alpha / n, correlation rho between any two.

double Phi(double x) {
  return 0.5 * std::erfc(-x / std::sqrt(2.0));
}

double Density(double x) {
  return std::exp(-x * x / 2) / std::sqrt(2 * M_PI);
}

// The Bonferroni threshold: Phi(-c) = alpha / (2 n), by bisection.
double Threshold(double alpha, int n) {
  double low = 0.0;
  double high = 40.0;
  for (int step = 0; step < 200; ++step) {
    const double middle = (low + high) / 2;
    (Phi(-middle) > alpha / (2 * n) ? low : high) = middle;
  }
  return (low + high) / 2;
}

// P(Z1 < -c, Z2 < -c) at correlation rho, by Plackett's formula: Phi(-c)^2 plus the integral over
// r from 0 to rho of exp(-c^2 / (1 + r)) / (2 pi sqrt(1 - r^2)), taken over t = asin(r) by
// Simpson's rule.
double LowerOrthant(double c, double rho) {
  const double end = std::asin(rho);
  const int steps = 2000;
  const double h = end / steps;
  double sum = 0.0;
  for (int i = 0; i <= steps; ++i) {
    const double weight = i == 0 || i == steps ? 1.0 : i % 2 == 1 ? 4.0 : 2.0;
    sum += weight * std::exp(-c * c / (1 + std::sin(i * h)));
  }
  return Phi(-c) * Phi(-c) + sum * h / 3 / (2 * M_PI);
}

// 1 - P(every |Z_i| <= c), the Z_i sharing the factor sqrt(rho) W.
double FamilyWiseError(double c, double rho, int n) {
  const double shared = std::sqrt(rho);
  const double own = std::sqrt(1 - rho);
  const double h = 1e-3;
  double accept = 0.0;
  for (int k = -10000; k <= 10000; ++k) {
    const double w = k * h;
    const double one = Phi((c - shared * w) / own) - Phi((-c - shared * w) / own);
    accept += Density(w) * std::pow(one, n) * h;
  }
  return 1 - accept;
}

struct Tests {
  int n;
  double rho;
  bool chain;  // correlation rho^|i - j| (AR(1)), not rho between any two
};

class MultipleTestingCase : public ::testing::TestWithParam<Tests> {};

// Each pair's probability is written with 17 digits. Both sides must be proved, past 20 events
// too; the truth of equicorrelated tests must lie within the interval, up to the integrals' own
// error.
TEST_P(MultipleTestingCase, FamilyWiseErrorLiesInsideTheInterval) {
  const auto [n, rho, chain] = GetParam();
  const double c = Threshold(0.05, n);
  const double single = 2 * Phi(-c);
  std::string file;
  for (int i = 0; i < n; ++i) {
    file += SignificantText(single, 17) + " ";
  }
  for (int i = 0; i < n; ++i) {
    for (int j = i + 1; j < n; ++j) {
      const double r = chain ? std::pow(rho, j - i) : rho;
      file += SignificantText(2 * (LowerOrthant(c, r) + LowerOrthant(c, -r)), 17) + " ";
    }
  }
  ScratchDirectory dir;
  dir.Write("p.txt", file);
  const Json report =
      RunJson(dir, "--n " + std::to_string(n) + " --m 2 --prob p.txt --individual", 0);
  const Json& individual = report["individual"];
  EXPECT_TRUE(individual["lower"]["sharp"]);
  EXPECT_TRUE(individual["upper"]["sharp"]);
  if (chain) {
    return;
  }
  const double truth = FamilyWiseError(c, rho, n);
  EXPECT_LE(individual["lower"]["value"].get<double>(), truth + 1e-9);
  EXPECT_GE(individual["upper"]["value"].get<double>(), truth - 1e-9);
}

// Equicorrelated data are the same for every pair, and the sums decide at any n; the chain's
// upper side is Hunter-Worsley's, carried by the paths of its tree, and its lower side the
// program's, by columns from 14 events on.
INSTANTIATE_TEST_SUITE_P(Correlated, MultipleTestingCase,
                         ::testing::Values(Tests{5, 0.3, false}, Tests{8, 0.6, false},
                                           Tests{10, 0.9, false}, Tests{12, 0.3, false},
                                           Tests{40, 0.9, false}, Tests{10, 0.6, true},
                                           Tests{16, 0.3, true}, Tests{24, 0.6, true},
                                           Tests{40, 0.3, true}));

// ---- Crossed bounds.

// Event 1 of probability x holds the n - 1 others, each of probability y and disjoint from one
// another: every three events fit (2 y <= x), but n - 1 disjoint sets of y do not fit in x. Each
// event's sums then bound the union below by about (n - 1) y / 2, Hunter-Worsley above by x.
std::string StarOfDisjointEvents(int n, const std::string& x, const std::string& y) {
  std::string file = x;
  for (int i = 1; i < n; ++i) {
    file += " " + y;
  }
  for (int a = 0; a < n; ++a) {
    for (int b = a + 1; b < n; ++b) {
      file += a == 0 ? " " + y : " 0";
    }
  }
  return file;
}

struct Crossed {
  int n;
  const char* options;
  const char* says;
};

class CrossedCase : public ::testing::TestWithParam<Crossed> {};

TEST_P(CrossedCase, NoIntervalAndStatusFive) {
  const Crossed& c = GetParam();
  ScratchDirectory dir;
  dir.Write("p.txt", StarOfDisjointEvents(c.n, "0.01", "0.004"));
  const std::string arguments =
      "--n " + std::to_string(c.n) + " --m 2 --prob p.txt --individual " + c.options;
  const ProgramRun text = RunBatch(dir.path(), arguments);
  EXPECT_EQ(text.exit_status, 5) << text.err;
  EXPECT_NE(text.out.find("bounds from every intersection given: none (infeasible)"),
            std::string::npos)
      << text.out;
  EXPECT_NE(text.err.find(c.says), std::string::npos) << text.err;
  const Json report = RunJson(dir, arguments, 5);
  EXPECT_TRUE(report["individual"]["lower"]["value"].is_null());
  EXPECT_TRUE(report["individual"]["methods"].empty());
  EXPECT_NE(report["individual"]["no_distribution_reason"].get<std::string>().find(c.says),
            std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    StarOfDisjointEvents, CrossedCase,
    ::testing::Values(
        Crossed{22, "",
                "the lower bound of each event's sums, 0.04306666666666667, lies above the upper "
                "bound of Hunter-Worsley, 0.01: no distribution has them"},
        Crossed{40, "", "lies above the upper bound of Hunter-Worsley, 0.01"},
        Crossed{40, "--tolerance 1e-6",
                // Each event's sums take the values as given: the bounds of a tolerance are the
                // other methods', over the box.
                "the lower bound of Kuai-Alajaji-Takahara, 0.07832318014705883, lies above the "
                "upper bound of Hunter-Worsley, 0.010079, over every value within 1e-06 of those "
                "given: no distribution has them"}));

}  // namespace
}  // namespace unionbound
