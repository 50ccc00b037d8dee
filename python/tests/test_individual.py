"""The bounds from every intersection given, from a mapping of subsets to probabilities: the
same fractions as the batch program's --individual on the same file, inside the sharp bounds
and around the union of the distribution that made the data, and the refusals of mappings that
are not one probability for each subset."""

import json
import os
import random
import subprocess
import warnings
from fractions import Fraction
from itertools import combinations

import pytest

import unionbound

BATCH = os.environ.get("UNIONBOUND_BATCH", "")


def random_system(n, atoms, seed):
    """Weights on a few of the 2**n atoms (bit i is event i + 1), as Fractions summing to 1."""
    rng = random.Random(seed)
    weights = {}
    for _ in range(atoms):
        atom = rng.randrange(2 ** n)
        weights[atom] = weights.get(atom, 0) + rng.randint(1, 20)
    total = sum(weights.values())
    return {atom: Fraction(w, total) for atom, w in weights.items()}


def intersections_of(system, n, m):
    given = {}
    for k in range(1, m + 1):
        for subset in combinations(range(1, n + 1), k):
            mask = sum(1 << (e - 1) for e in subset)
            given[subset] = sum((p for atom, p in system.items() if atom & mask == mask),
                                Fraction(0))
    return given


@pytest.mark.parametrize("n,m,atoms,seed", [(3, 1, 4, 1), (4, 2, 6, 2), (6, 2, 12, 3),
                                            (6, 3, 20, 4), (5, 5, 9, 5)])
def test_inside_the_sharp_bounds_around_the_truth(n, m, atoms, seed):
    system = random_system(n, atoms, seed)
    truth = sum((p for atom, p in system.items() if atom != 0), Fraction(0))
    result = unionbound.sharp_bounds(n, intersections=intersections_of(system, n, m),
                                     individual=True, exact=True)
    assert result.success, result.message
    interval = result.individual
    assert interval.lower.status == interval.upper.status == "optimal"
    assert result.lower.value <= interval.lower.value <= truth <= interval.upper.value
    assert interval.upper.value <= result.upper.value
    # Where the sums fix the probability (every order given, or a union sure to occur), their
    # value is the interval and the atoms are not solved.
    decided = result.lower.value == result.upper.value
    assert (interval.lower.method == "sharp from the sums") == decided
    assert (interval.lower.atoms > 0) == (not decided)
    if m >= n:
        assert interval.lower.value == interval.upper.value == truth


def test_the_same_fractions_as_the_batch_program(tmp_path):
    if not BATCH:
        pytest.skip("UNIONBOUND_BATCH names no batch program")
    n, m = 6, 2
    given = intersections_of(random_system(n, 15, 7), n, m)
    # The file holds the fractions as the batch program's exact decimals cannot: write them as
    # decimals with enough digits for these denominators, and give Python the same strings.
    as_text = {subset: f"{float(p):.17g}" for subset, p in given.items()}
    path = tmp_path / "prob.txt"
    path.write_text(" ".join(as_text[s] for k in range(1, m + 1)
                             for s in combinations(range(1, n + 1), k)) + "\n")
    run = subprocess.run([BATCH, "--json", "--individual", "--n", str(n), "--m", str(m),
                          "--prob", str(path), "--at-least", "2"],
                         capture_output=True, text=True)
    assert run.returncode == 0, run.stderr
    batch = json.loads(run.stdout)["individual"]
    result = unionbound.sharp_bounds(n, intersections=as_text, individual=True, at_least=2)
    from_file = unionbound.sharp_bounds(n, file=path, m=m, individual=True, at_least=2)
    for side in ("lower", "upper"):
        ours = getattr(result.individual, side)
        assert ours.fraction == batch[side]["fraction"]
        assert ours.value == batch[side]["value"]
        assert ours.atoms == batch[side]["atoms"]
        assert getattr(from_file.individual, side).fraction == ours.fraction


def test_a_value_that_is_no_number_is_named_by_its_key():
    given = {(1,): 0.5, (2,): 0.5, (1, 2): "half"}
    with pytest.raises(ValueError, match=r'^intersections\[\(1, 2\)\]: "half" is not a decimal'):
        unionbound.sharp_bounds(2, intersections=given)


def test_a_bound_beyond_zero_one_is_marked_not_informative():
    # Eight independent events of 1/2: Hunter-Worsley's formula gives 4 - 7/4 = 9/4.
    given = {s: Fraction(1, 2 ** len(s)) for k in (1, 2) for s in combinations(range(1, 9), k)}
    result = unionbound.sharp_bounds(8, intersections=given, individual=True, exact=True)
    marks = {(method.side, method.name): (method.value, method.informative)
             for method in result.individual.methods}
    assert marks[("upper", "Hunter-Worsley")] == (Fraction(9, 4), False)
    assert all(informative for key, (_, informative) in marks.items()
               if key != ("upper", "Hunter-Worsley"))


def test_intersections_that_fit_no_distribution_name_the_events():
    given = {(1,): 0.5, (2,): 0.2, (3,): 0.5, (1, 2): 0.25, (1, 3): 0.05, (2, 3): 0}
    reason = ("the probabilities given for events 1 and 2 (0.5 and 0.2, and 0.25 together) fit "
              "no distribution: the probability that event 2 occurs and event 1 does not would "
              "be -0.05")
    # With or without individual: the sums alone would fit a distribution, the pairs do not.
    for individual in (True, False):
        result = unionbound.sharp_bounds(3, intersections=given, individual=individual)
        assert not result.success and result.status == 1
        assert result.lower.value is None and result.upper.value is None
        assert result.no_distribution_reason == reason
        assert result.message.endswith(reason)
    assert result.individual is None
    result = unionbound.sharp_bounds(3, intersections=given, individual=True)
    assert result.individual.lower.value is None
    assert result.individual.no_distribution_reason == reason


def test_without_individual_the_sums_alone():
    given = {(1,): "1/2", (2,): "1/2", (1, 2): "1/4"}
    result = unionbound.sharp_bounds(2, intersections=given, exact=True)
    assert result.individual is None
    assert result.S == [1, 1, Fraction(1, 4)]


@pytest.mark.parametrize("given,error,words", [
    ({(1,): 0.5, (2,): 0.5, (1, 2): 0.1}, ValueError, r"\(3,\) is missing"),
    ({(1,): 0.5, (2,): 0.5, (3,): 0.5, (4,): 0.1}, ValueError, "event 4"),
    ({(0,): 0.5}, ValueError, "event 0"),
    ({(1, 1): 0.5}, ValueError, "twice"),
    ({(1,): 0.5, (2,): 0.5, (3,): 0.5, (2, 1): 0.2, (1, 2): 0.2}, ValueError, "given twice"),
    ({1: 0.5}, TypeError, "tuple"),
    ({("a",): 0.5}, TypeError, "event number"),
    ([0.5], TypeError, "mapping"),
    ({(1,): "x", (2,): 0.5, (3,): 0.5}, ValueError, "not a decimal number"),
])
def test_refuses_what_is_not_one_probability_a_subset(given, error, words):
    with pytest.raises(error, match=words):
        unionbound.sharp_bounds(3, intersections=given, individual=True)


def test_individual_needs_the_intersections():
    with pytest.raises(ValueError, match="intersections themselves"):
        unionbound.sharp_bounds(3, [1.5, 0.75], individual=True)
    with pytest.raises(ValueError, match="go alone"):
        unionbound.sharp_bounds(3, [1.5], intersections={(1,): 0.5})


def random_sample_space(n, outcomes, seed):
    """Outcomes of equal weight, each holding each event with probability 1/4, as the sets of
    events (from 1) that hold them."""
    rng = random.Random(seed)
    return [frozenset(e for e in range(1, n + 1) if rng.random() < 0.25)
            for _ in range(outcomes)]


@pytest.mark.parametrize("n,m,seed", [(24, 2, 1), (30, 3, 2)])
def test_above_twenty_events_each_side_names_its_method(n, m, seed):
    space = random_sample_space(n, 40, seed)
    given = {subset: Fraction(sum(1 for o in space if o.issuperset(subset)), len(space))
             for k in range(1, m + 1) for subset in combinations(range(1, n + 1), k)}
    truth = Fraction(sum(1 for o in space if o), len(space))
    result = unionbound.sharp_bounds(n, intersections={s: str(p) for s, p in given.items()},
                                     individual=True, exact=True)
    assert result.success, result.message
    interval = result.individual
    assert result.lower.value <= interval.lower.value <= truth
    assert truth <= interval.upper.value <= result.upper.value
    names = [(method.side, method.name) for method in interval.methods]
    assert ("lower", interval.lower.method) in names
    assert ("upper", interval.upper.method) in names
    # The columns' bounds come where they are proved within their time; the others have no atoms.
    for side in (interval.lower, interval.upper):
        assert side.sharp if side.method == "every atom" else side.atoms == 0
    for method in interval.methods:
        assert method.value == Fraction(method.fraction)
        assert (method.value <= truth) if method.side == "lower" else (method.value >= truth)
        assert method.tightest == (method.name == getattr(interval, method.side).method)


def test_the_least_tolerance_of_data_that_fit_nothing_makes_them_fit():
    """Three events of 1/2 that pairwise never meet fit no distribution; each may be off by 1/12
    and they fit (a third each, and no pair), so that tolerance gives bounds and a little less
    gives none. Each bound says whether it is proved sharp."""
    given = {(1,): 0.5, (2,): 0.5, (3,): 0.5, (1, 2): 0, (1, 3): 0, (2, 3): 0}
    result = unionbound.sharp_bounds(3, intersections=given, individual=True, exact=True)
    assert result.individual.smallest_tolerance == Fraction(1, 12)
    assert "a tolerance of 0.084" in result.individual.no_distribution_reason
    with pytest.warns(UserWarning, match="within 0.08333333333333333 of the value given"):
        fitted = unionbound.sharp_bounds(3, intersections=given, individual=True, exact=True,
                                         tolerance="1/12")
    interval = fitted.individual
    assert interval.tolerance == Fraction(1, 12) and interval.tolerance_fraction == "1/12"
    assert interval.lower.value == interval.upper.value == 1
    assert interval.lower.sharp and interval.upper.sharp
    below = unionbound.sharp_bounds(3, intersections=given, individual=True,
                                    tolerance=Fraction(1, 12) - Fraction(1, 10**9))
    assert below.individual.lower.value is None
    assert "even when each is moved by up to" in below.individual.no_distribution_reason


def test_bounds_past_the_atoms_are_sharp_only_where_proved():
    """Past 20 events the program over the atoms runs by columns for the time allowed: a side is
    sharp only where it proved its optimum, or where it meets a side that did."""
    system = random_system(22, 30, 7)
    result = unionbound.sharp_bounds(22, intersections=intersections_of(system, 22, 2),
                                     individual=True, time_limit=2, exact=True)
    # A loaded machine may end the columns first: the interval then holds, and says so.
    assert result.status in (0, 2), result.message
    interval = result.individual
    for side in (interval.lower, interval.upper):
        if side.sharp:
            assert side.method == "every atom" or interval.lower.value == interval.upper.value
    truth = sum((p for atom, p in system.items() if atom != 0), Fraction(0))
    assert interval.lower.value <= truth <= interval.upper.value


@pytest.mark.parametrize("keywords,error", [
    ({"tolerance": "1e-9"}, ValueError),              # without individual
    ({"individual": True, "tolerance": -1}, ValueError),
    ({"individual": True, "tolerance": "a lot"}, ValueError),
    ({"individual": True, "time_limit": -1}, ValueError),
])
def test_tolerance_and_time_limit_refused_as_they_should_be(keywords, error):
    given = {(1,): 0.5, (2,): 0.5, (3,): 0.5, (1, 2): 0.25, (1, 3): 0.1, (2, 3): 0.3,
             (1, 2, 3): 0.05}
    with pytest.raises(error):
        unionbound.sharp_bounds(3, intersections=given, **keywords)


def test_a_time_limit_leaves_the_best_interval_found():
    """Past its time limit the program over the atoms leaves the other methods' interval, which
    holds the truth; the result says that the time ran out, not that the data fit nothing."""
    system = random_system(12, 40, 9)
    result = unionbound.sharp_bounds(12, intersections=intersections_of(system, 12, 3),
                                     individual=True, time_limit=1e-9, exact=True)
    assert not result.success and result.status == 2
    assert "no optimum was proved within the time allowed" in result.message
    interval = result.individual
    assert interval.gave_up.startswith("no optimum was proved within the time allowed")
    truth = sum((p for atom, p in system.items() if atom != 0), Fraction(0))
    assert interval.lower.value <= truth <= interval.upper.value
    for side in (interval.lower, interval.upper):
        assert side.status == "time_limit" and not side.sharp


def test_singles_and_a_matrix_of_pairs_give_what_the_mapping_gives():
    """individual_bounds takes the pairs as a symmetric matrix, in any order the user holds
    them, and gives the interval of the same data given as a mapping."""
    system = random_system(6, 12, 4)
    given = intersections_of(system, 6, 2)
    singles = [given[(i,)] for i in range(1, 7)]
    pairs = [[given[tuple(sorted((i, j)))] if i != j else 1 for j in range(1, 7)]
             for i in range(1, 7)]
    interval = unionbound.individual_bounds(singles, pairs, exact=True)
    mapped = unionbound.sharp_bounds(6, intersections=given, individual=True, exact=True)
    def shown(found):
        return (found.lower.fraction, found.upper.fraction, found.lower.method,
                found.upper.method, [(m.name, m.side, m.fraction) for m in found.methods])

    assert shown(interval) == shown(mapped.individual)
    assert interval.lower.sharp and interval.upper.sharp


def test_a_numpy_matrix_of_pairs_is_taken_and_a_bad_one_refused():
    np = pytest.importorskip("numpy")
    singles = np.array([0.5, 0.5, 0.5])
    pairs = np.full((3, 3), 0.25)
    interval = unionbound.individual_bounds(singles, pairs)
    assert (interval.lower.value, interval.upper.value) == (0.75, 1.0)
    lopsided = pairs.copy()
    lopsided[0, 2] = 0.3
    with pytest.raises(ValueError, match=r"pairs must be symmetric: pairs\[0\]\[2\] = 0.3"):
        unionbound.individual_bounds(singles, lopsided)
    with pytest.raises(ValueError, match=r"square matrix of n=3 rows and columns.*\(3, 2\)"):
        unionbound.individual_bounds(singles, pairs[:, :2])


def test_crossed_bounds_fit_no_distribution():
    """Event 1 holds 21 others that are pairwise disjoint, more than it can hold: every three
    events fit, but each event's sums bound the union below above Hunter-Worsley's bound."""
    n = 22
    given = {(1,): "0.01"}
    for i in range(2, n + 1):
        given[(i,)] = "0.004"
    for i, j in combinations(range(1, n + 1), 2):
        given[(i, j)] = "0.004" if i == 1 else "0"
    result = unionbound.sharp_bounds(n, intersections=given, individual=True)
    assert not result.success and result.status == 1
    assert result.individual.lower.value is None and result.individual.methods == []
    assert ("the lower bound of each event's sums, 0.04306666666666667, lies above the upper "
            "bound of Hunter-Worsley, 0.01") in result.individual.no_distribution_reason


# Each face says how a run went as the batch program's exit status does: 0 an answer, 5 data
# that fit no distribution, 7 a time limit; with a tolerance, intersections that fit within it
# are an answer though their sums as written fit nothing.
@pytest.mark.parametrize("values,options,exit_status", [
    ("0.5 0.4 0.3 0.2 0.1 0.1", {}, 0),
    ("0.5 0.4 0.3 0.45 0.1 0.1", {}, 5),
    ("0.5 0.5 0.5000001", {"tolerance": "1e-6"}, 0),
    ("0.5 0.5 0.5000001", {}, 5),
], ids=["answered", "no_distribution", "within_tolerance", "without_tolerance"])
def test_success_and_status_as_the_batch_program_exits(tmp_path, values, options, exit_status):
    if not BATCH:
        pytest.skip("UNIONBOUND_BATCH names no batch program")
    numbers = values.split()
    n = 3 if len(numbers) == 6 else 2
    path = tmp_path / "prob.txt"
    path.write_text(values + "\n")
    arguments = [BATCH, "--individual", "--n", str(n), "--m", "2", "--prob", str(path)]
    for name, value in options.items():
        arguments += ["--" + name, value]
    run = subprocess.run(arguments, capture_output=True, text=True)
    assert run.returncode == exit_status, run.stderr
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", unionbound.UnionboundWarning)
        result = unionbound.sharp_bounds(n, file=path, m=2, individual=True, **options)
    assert (result.success, result.status) == {0: (True, 0), 5: (False, 1)}[exit_status]
