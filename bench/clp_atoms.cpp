// The program over every atom solved by CLP's dual simplex, as a measure beside our own engine:
// the least and the largest probability of the union over every distribution on the 2^n atoms
// that gives each intersection of up to m events its value in the file. Doubles only, no exact
// proof: what it shows is CLP's time, steps and values.
//
//   clp_atoms N M FILE [SECONDS]
//
// prints one line of JSON: {"lower": .., "upper": .., "lower_steps": .., "upper_steps": ..,
// "lower_seconds": .., "upper_seconds": .., "lower_status": "optimal", ...}. A side that CLP
// did not solve within SECONDS (10 unless given) has its status, and its value is null.
#include <coin/ClpSimplex.hpp>
#include <coin/CoinPackedMatrix.hpp>

#include <bit>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "moments/file_subsets.h"

namespace {

const char* StatusWord(const ClpSimplex& model) {
  switch (model.status()) {
    case 0:
      return "optimal";
    case 1:
      return "infeasible";
    case 3:
      return "time_limit";
    default:
      return "failed";
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::cerr << "usage: clp_atoms N M FILE [SECONDS]\n";
    return 2;
  }
  const int n = std::atoi(argv[1]);
  const int m = std::atoi(argv[2]);
  const double seconds = argc > 4 ? std::atof(argv[4]) : 10.0;
  if (n < 1 || n > 20 || m < 1 || m > n) {
    std::cerr << "clp_atoms: n from 1 to 20 and m from 1 to n\n";
    return 2;
  }
  const std::vector<std::uint32_t> subsets = unionbound::SubsetsInFileOrder(n, m);
  std::vector<double> values;
  std::ifstream file(argv[3]);
  for (double x; values.size() < subsets.size() && file >> x;) {
    values.push_back(x);
  }
  if (values.size() != subsets.size()) {
    std::cerr << "clp_atoms: " << argv[3] << " has " << values.size() << " numbers, not "
              << subsets.size() << "\n";
    return 2;
  }
  // Row 0: the atoms sum to 1; row i: the atoms holding subset i - 1 sum to its value.
  std::vector<int> row_of(std::size_t{1} << n, -1);
  for (std::size_t i = 0; i < subsets.size(); ++i) {
    row_of[subsets[i]] = static_cast<int>(i) + 1;
  }
  const int rows = static_cast<int>(subsets.size()) + 1;
  const std::uint32_t atoms = 1U << n;
  std::vector<CoinBigIndex> starts = {0};
  std::vector<int> indices;
  std::vector<double> elements;
  std::vector<double> costs(atoms);
  for (std::uint32_t atom = 0; atom < atoms; ++atom) {
    indices.push_back(0);
    elements.push_back(1.0);
    // The subsets of the atom with at most m events that are rows.
    for (std::uint32_t sub = atom; sub != 0; sub = (sub - 1) & atom) {
      if (std::popcount(sub) <= m) {
        indices.push_back(row_of[sub]);
        elements.push_back(1.0);
      }
    }
    starts.push_back(static_cast<CoinBigIndex>(indices.size()));
    costs[atom] = atom == 0 ? 0.0 : 1.0;
  }
  CoinPackedMatrix matrix(true, rows, static_cast<int>(atoms), starts.back(), elements.data(),
                          indices.data(), starts.data(), nullptr);
  std::vector<double> rhs = {1.0};
  rhs.insert(rhs.end(), values.begin(), values.end());
  std::vector<double> lower_columns(atoms, 0.0);
  std::vector<double> upper_columns(atoms, COIN_DBL_MAX);
  std::string line = "{";
  for (const int sense : {1, -1}) {
    ClpSimplex model;
    model.setLogLevel(0);
    model.loadProblem(matrix, lower_columns.data(), upper_columns.data(), costs.data(), rhs.data(),
                      rhs.data());
    model.setOptimizationDirection(sense);
    model.setMaximumSeconds(seconds);
    // The pairs of rare events are about 1e-5: at CLP's default 1e-7 a basis off by a percent
    // of them passes for feasible, and the union moves by 3e-4.
    model.setPrimalTolerance(1e-10);
    model.setDualTolerance(1e-10);
    const auto start = std::chrono::steady_clock::now();
    model.dual();
    const double took =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const std::string side = sense == 1 ? "lower" : "upper";
    char value[32] = "null";
    if (model.status() == 0) {
      std::snprintf(value, sizeof value, "%.17g", model.objectiveValue());
    }
    char text[256];
    std::snprintf(text, sizeof text,
                  "%s\"%s\": %s, \"%s_steps\": %d, \"%s_seconds\": %.3f, \"%s_status\": \"%s\"",
                  sense == 1 ? "" : ", ", side.c_str(), value, side.c_str(),
                  model.numberIterations(), side.c_str(), took, side.c_str(), StatusWord(model));
    line += text;
  }
  std::cout << line << "}\n";
  return 0;
}
