#include "bounds/atoms/atom_float_simplex.h"

#include <random>
#include <utility>

#include "bounds/atoms/float_dual.h"
#include "bounds/atoms/float_primal.h"
#include "bounds/atoms/float_tableau.h"

namespace unionbound::atoms {

// The runs: which data the steps take, and in what order the dual and the primal steps go.
class FloatSimplex::State {
 public:
  explicit State(const AtomData& data) : tableau_(data), dual_(tableau_), primal_(tableau_) {}

  std::vector<Column> Run(const Objective& objective, const std::vector<Column>& start,
                          std::int64_t& basis_changes) {
    if (!mixture_fails_) {
      tableau_.SetBasis(start);
      std::vector<Column> mixed =
          PrimalThenMend(objective, start, Mixed(), !objective.phase_one, basis_changes);
      if (Feasible()) {
        return mixed;
      }
      // Data on the edge of what any distribution gives (rounded from a few outcomes): the
      // mixture's optimum lies too far from their vertex for the mend to come back. Steps on the
      // true data, degenerate but sure, from here on.
      mixture_fails_ = true;
    }
    tableau_.SetBasis(start);
    return PrimalThenMend(objective, start, tableau_.data.b, !objective.phase_one, basis_changes);
  }

  std::vector<Column> RunFeasible(const Objective& objective, const std::vector<Column>& start,
                                  std::int64_t& basis_changes) {
    tableau_.SetBasis(start);
    return PrimalThenMend(objective, start, Lifted(), false, basis_changes);
  }

  std::vector<Column> RunDual(const Objective& objective, const std::vector<Column>& start,
                              std::int64_t& basis_changes) {
    tableau_.SetBasis(start);
    tableau_.basis.SetData(tableau_.data.b);
    if (!tableau_.Reinvert()) {
      return start;
    }
    // Costs moved by about a millionth, an amount of each atom's own: the dual steps would
    // otherwise tie at ratio 0 on most steps and wander among bases of one dual solution.
    tableau_.pricing.MoveCosts(objective);
    dual_.StartSteep();
    dual_.Run(objective, basis_changes, 50 * tableau_.basis.size() + 1000);
    dual_.StopSteep();
    tableau_.pricing.ClearMovedCosts();
    tableau_.pricing.Forget();
    if (!dual_.broke_down()) {
      Mend(objective, basis_changes);
    }
    return tableau_.basis.basic();
  }

  bool Feasible() const { return tableau_.basis.Feasible(); }

  void SetDeadline(const Deadline& deadline) { tableau_.deadline = deadline; }

 private:
  // Primal steps on data `moved` off the true data, then the true data mended; the start where
  // a basis cannot be factored.
  std::vector<Column> PrimalThenMend(const Objective& objective, const std::vector<Column>& start,
                                     std::vector<double> moved, bool drive_out,
                                     std::int64_t& basis_changes) {
    tableau_.basis.SetData(std::move(moved));
    if (!tableau_.Reinvert()) {
      return start;
    }
    if (drive_out) {
      primal_.DriveOutArtificials(basis_changes);
    }
    primal_.Run(objective, basis_changes);
    tableau_.basis.SetData(tableau_.data.b);
    if (!tableau_.Reinvert()) {
      return start;
    }
    Mend(objective, basis_changes);
    return tableau_.basis.basic();
  }

  // The data moved so that every basic value gains about a ten-thousandth, an amount of its own:
  // a feasible basis stays feasible and is no longer degenerate.
  std::vector<double> Lifted() const {
    const AtomData& data = tableau_.data;
    std::vector<double> lifted = data.b;
    std::mt19937_64 random(20261212);
    std::uniform_real_distribution<double> share(0.5, 1.5);
    for (const Column column : tableau_.basis.basic()) {
      const double lift = 1e-4 * share(random);
      for (const std::int32_t row : RowsOf(data, column)) {
        lifted[static_cast<std::size_t>(row)] += lift;
      }
    }
    return lifted;
  }

  // On the true data: dual steps to mend basic values below 0, primal steps to mend reduced
  // costs below 0, by turns until neither finds anything to mend.
  void Mend(const Objective& objective, std::int64_t& basis_changes) {
    const std::size_t size = tableau_.basis.size();
    for (int round = 0; round < 8; ++round) {
      const bool dual = dual_.Run(objective, basis_changes, 4 * size + 100);
      const bool primal = primal_.Run(objective, basis_changes);
      if (!dual && !primal) {
        break;
      }
    }
  }

  std::vector<double> Mixed() const {
    const AtomData& data = tableau_.data;
    constexpr double kShare = 1e-4;
    std::mt19937_64 random(20261211);
    std::uniform_real_distribution<double> weight(0.5, 1.5);
    std::vector<double> above(static_cast<std::size_t>(data.atoms()));
    for (double& w : above) {
      w = weight(random);
    }
    // P(all events of T occur) for these weights: the sums over the atoms containing T.
    for (std::int32_t bit = 0; bit < data.n; ++bit) {
      const std::size_t step = std::size_t{1} << bit;
      for (std::size_t atom = 0; atom < above.size(); ++atom) {
        if ((atom & step) == 0) {
          above[atom] += above[atom | step];
        }
      }
    }
    std::vector<double> mixed(data.size());
    for (std::size_t i = 0; i < data.size(); ++i) {
      mixed[i] = (1 - kShare) * data.b[i] + kShare * above[data.rows[i]] / above[0];
    }
    return mixed;
  }

  FloatTableau tableau_;
  FloatDualSteps dual_;
  FloatPrimalSteps primal_;
  bool mixture_fails_ = false;
};

FloatSimplex::FloatSimplex(const AtomData& data) : state_(std::make_unique<State>(data)) {}

FloatSimplex::~FloatSimplex() = default;

std::vector<Column> FloatSimplex::Run(const Objective& objective, const std::vector<Column>& start,
                                      std::int64_t& basis_changes) {
  return state_->Run(objective, start, basis_changes);
}

std::vector<Column> FloatSimplex::RunFeasible(const Objective& objective,
                                              const std::vector<Column>& start,
                                              std::int64_t& basis_changes) {
  return state_->RunFeasible(objective, start, basis_changes);
}

std::vector<Column> FloatSimplex::RunDual(const Objective& objective,
                                          const std::vector<Column>& start,
                                          std::int64_t& basis_changes) {
  return state_->RunDual(objective, start, basis_changes);
}

bool FloatSimplex::Feasible() const {
  return state_->Feasible();
}

void FloatSimplex::SetDeadline(const Deadline& deadline) {
  state_->SetDeadline(deadline);
}

}  // namespace unionbound::atoms
