"""Sharp bounds on P(at least one of n events occurs), P(at least R occur) and P(exactly R
occur) from the binomial moments S_1 .. S_m, computed in exact rational arithmetic as
unionbound-batch computes them.

    >>> r = unionbound.sharp_bounds(n=3, moments=[1.5, 0.75])
    >>> r
    Bounds(n=3, m=2, lower=0.75, upper=1.0, status=0)
    >>> r.lower.value, r.lower.fraction, r.lower.basis, r.upper.status
    (0.75, '3/4', [0, 1, 2], 'optimal')

Floats come out by default (the doubles nearest to the exact values); with exact=True the
values are fractions.Fraction. Moments go in as ints, floats, Fractions, Decimals or strings,
in a list, a tuple or any other iterable, a numpy array included. An argument of the wrong type
raises TypeError, one of the right type but an unusable value ValueError, a file that cannot be
opened the OSError that opening it raises (FileNotFoundError, PermissionError, ...), and data
that cannot be used ValueError: a moment that is no number, or a file that was not read whole
(reading stopped at a word that is not a number, or the file ended early) unless
accept_short=True.
"""

import json
import numbers
import os
import re
import sys
import warnings
from dataclasses import dataclass, field
from decimal import Decimal
from fractions import Fraction
from itertools import combinations
from types import FrameType
from typing import (Any, Dict, Generic, Iterable, List, Literal, Optional, Tuple, TypeVar, Union,
                    cast, overload)

from . import _unionbound
from .plotting import plot_by_order, plot_style

__version__: str = _unionbound.version()
__all__ = [
    "UnionboundWarning", "Bound", "Bounds", "OrderRow", "ClassicalBound", "IndividualBound", "IndividualBounds",
    "IndividualMethod", "PartialSums",
    "sharp_bounds", "by_order", "classical_bounds", "individual_bounds", "moments_from_file",
    "question_kinds",
    "count_numbers", "sum_part", "merge_sums",
    "plot_style", "plot_by_order",
]

class UnionboundWarning(UserWarning):
    """What the batch program would say on standard error without refusing: a file with more
    numbers than n and m need, m above n, a file not read whole that accept_short=True took.
    Each is also in `Bounds.notes`; `warnings.simplefilter("error", UnionboundWarning)` (or
    `-W error`) turns them into exceptions, and `pytest.warns` sees them."""


# A moment as the functions take it: a str is read as the batch program's --moments reads it
# ("3/4", "0.75", "1E-8"), a float by its shortest repr, a Decimal as written.
_Moment = Union[int, float, Fraction, Decimal, str]
# A probability as the functions give it: float, or Fraction with exact=True.
_Value = Union[float, Fraction]
# The type of the values in a result: float, or Fraction for a result of exact=True; the results
# are generic in it (Bounds[float], Bounds[Fraction]) so that a type checker knows which.
_V = TypeVar("_V", float, Fraction)
# A file's path, as open() takes it.
_Path = Union[str, bytes, os.PathLike]


@dataclass(frozen=True)
class Bound(Generic[_V]):
    """One sharp bound, with the keys of the batch program's JSON.

    Attributes
    ----------
    value : float, Fraction or None
        The bound: the double nearest to it, or the Fraction itself with exact=True; None when
        no bound exists.
    fraction : str or None
        The exact bound as a fraction such as "7/10"; None when no bound exists.
    basis : list of int
        The numbers of occurring events that the extreme distribution puts weight on.
    solution : list of float or Fraction
        The extreme distribution on the basis, in the basis's order.
    solution_fractions : list of str
        The same, each as an exact fraction.
    status : str
        "optimal", or "infeasible" when the data fit no distribution.
    basis_changes : int
        How many steps the walk took.
    degenerate : bool
        The extreme distribution is 0 somewhere on its basis, so other bases may be optimal
        too (the value is the same from each); always so where the moments fix the
        distribution.
    seconds : float
        How long finding this bound took.
    """

    value: Optional[_V]
    fraction: Optional[str]
    basis: List[int]
    # The distribution and the walk's figures stay out of repr, where they would drown the value.
    solution: List[_V] = field(repr=False)
    solution_fractions: List[str] = field(repr=False)
    status: str
    basis_changes: int = field(repr=False)
    degenerate: bool = field(repr=False)
    seconds: float = field(repr=False)


@dataclass(frozen=True, repr=False)
class OrderRow(Generic[_V]):
    """The sharp bounds from the orders 1 .. k alone, with the classical bounds of order k when
    they were asked for (the union only; otherwise those four are None).

    Attributes
    ----------
    k : int
        The largest order used.
    status : str
        "optimal", or "infeasible" when S_1 .. S_k fit no distribution.
    lower, upper : Bound
        The sharp bounds from S_1 .. S_k.
    bonferroni : float or None
        B_k, an upper bound for odd k and a lower bound for even k.
    bonferroni_side : str or None
        "upper" or "lower", the side B_k bounds.
    dawson_sankoff_lower : float or None
        The Dawson-Sankoff lower bound, from k = 2 on.
    kwerel_upper : float or None
        Kwerel's upper bound, from k = 2 on.
    """

    k: int
    status: str
    lower: Bound[_V]
    upper: Bound[_V]
    bonferroni: Optional[float]
    bonferroni_side: Optional[str]
    dawson_sankoff_lower: Optional[float]
    kwerel_upper: Optional[float]

    def __repr__(self) -> str:
        return (f"OrderRow(k={self.k}, lower={_shown(self.lower.value)}, "
                f"upper={_shown(self.upper.value)}, status={self.status!r})")


@dataclass(frozen=True)
class ClassicalBound:
    """One row of the classical bounds shown beside the sharp ones.

    Attributes
    ----------
    name : str
        The bound's name, as the batch program's --classical table has it.
    side : str
        "lower" or "upper".
    value : float
        The bound; NaN where it is not defined for these data.
    tightest : bool
        Whether it is the tightest classical bound of its side.
    """

    name: str
    side: str
    value: float
    tightest: bool


@dataclass(frozen=True)
class IndividualBound(Generic[_V]):
    """One bound from every intersection given (individual=True): the least or the largest
    probability over every distribution on the 2**n atoms that gives each intersection its
    probability.

    Attributes
    ----------
    value : float, Fraction or None
        The bound, as `Bound.value`; None when the intersections fit no distribution.
    fraction : str or None
        The exact bound as a fraction; None when there is none.
    status : str
        "optimal", "infeasible", or "time_limit" where the time limit ran out before the side
        was proved (the bound holds, but is the best the other methods give).
    method : str or None
        The method that gave it: "every atom" (the exact optimum, for n up to 20), "each
        event's sums", "sharp from the sums", or a classical bound's name; None when there is
        no bound.
    atoms : int
        For "every atom": the atoms (sets of events that occur together) of positive
        probability in a distribution that attains the bound; 0 for the other methods.
    basis_changes : int
        For "every atom": the simplex method's steps; 0 for the other methods.
    seconds : float
        How long finding this bound took.
    sharp : bool
        Proved sharp: a distribution with the intersections given attains it ("every atom", or
        the sums' bounds where they are one value). The other methods' bounds hold but may not
        be attained.
    """

    value: Optional[_V]
    fraction: Optional[str]
    status: str
    method: Optional[str]
    atoms: int
    basis_changes: int = field(repr=False)
    seconds: float = field(repr=False)
    sharp: bool = False


@dataclass(frozen=True)
class IndividualMethod(Generic[_V]):
    """What one method proves from the intersections (`IndividualBounds.methods`).

    Attributes
    ----------
    name : str
        As `IndividualBound.method`.
    side : str
        "lower" or "upper".
    value : float or Fraction
        The bound, as `Bound.value`.
    fraction : str
        The bound exactly.
    tightest : bool
        The interval takes this bound for its side.
    informative : bool
        False for a bound beyond [0, 1], which says no more than 1 or 0 would
        (Hunter-Worsley's upper bound can be 4.29); `value` keeps what the formula gives.
    """

    name: str
    side: str
    value: _V
    fraction: str
    tightest: bool
    informative: bool = True


@dataclass(frozen=True)
class IndividualBounds(Generic[_V]):
    """Both bounds from every intersection given.

    Attributes
    ----------
    lower, upper : IndividualBound
        The least and the largest probability the intersections allow, as far as the best
        method proves them.
    methods : list of IndividualMethod
        Every method that ran, each side's bound; empty when the intersections fit no
        distribution.
    no_distribution_reason : str
        When the intersections fit no distribution, why, naming the first events (from 1)
        found to disagree; empty otherwise.
    tolerance : float, Fraction or None
        The tolerance given: the bounds are then over every distribution that gives each
        intersection a probability within it of the value given. None without one.
    tolerance_fraction : str or None
        The tolerance exactly.
    smallest_tolerance : Fraction or None
        Where the intersections fit no distribution as given (n up to 20): the least tolerance
        with which they fit, exactly, where their rounding can explain it.
    gave_up : str or None
        Where time_limit ran out before the program over the atoms proved the interval: why,
        with the limit; the interval is then the best the other methods give. None otherwise.
    """

    lower: IndividualBound[_V]
    upper: IndividualBound[_V]
    methods: List[IndividualMethod[_V]] = field(default_factory=list, repr=False)
    no_distribution_reason: str = ""
    tolerance: Optional[_V] = None
    tolerance_fraction: Optional[str] = None
    smallest_tolerance: Optional[Fraction] = None
    gave_up: Optional[str] = None


@dataclass(frozen=True, repr=False)
class Bounds(Generic[_V]):
    """Both sharp bounds and what was said of the data. As scipy's results do, `success`,
    `status` and `message` say how it went.

    Attributes
    ----------
    n : int
        The number of events.
    m : int
        The largest order of the moments.
    S : list of float or Fraction
        S_0 .. S_m, S_0 being 1.
    S_fractions : list of str
        The same, each as an exact fraction.
    lower, upper : Bound
        The sharp bounds.
    notes : list of str
        What the batch program says on standard error without refusing.
    by_order : list of OrderRow
        With by_order=True, the bounds from the orders 1 .. k alone, for k = 1 .. min(m, n).
    classical : list of ClassicalBound
        With classical=True, the union's classical bounds (empty for the other questions).
    individual : IndividualBounds or None
        With individual=True, the bounds from every intersection given.
    no_distribution_reason : str
        When a bound is missing, why the data fit no distribution, as far as a plain look
        tells: from a file or intersections, a value outside [0, 1] by more than 1e-12, or the
        first set of events whose intersections fit no distribution of them (its events, the
        values given and the atom they make negative); from the moments, the rule they break.
        Empty otherwise. A set short by no more than 1e-12, which rounding explains, is a note
        (and a UnionboundWarning) instead.
    question : str
        The probability bounded: "union", or the keyword asked ("at_least", "exactly",
        "at_most"), with its R in `r` (None for the union).
    r : int or None
    read_whole : bool
        False when a file was not read whole and accept_short=True let the last number read
        stand for the rest (the notes say where reading stopped).
    not_read_whole_reason : str
        When read_whole is False: where reading stopped and why, or how many of the numbers
        needed the file gave; empty otherwise.
    success : bool
        Whether both bounds exist (and, with individual=True, were proved in the time given).
    status : int
        0 when both bounds exist, 1 when the data fit no probability distribution (then
        neither exists), 2 when time_limit ran out before the bounds from every intersection
        were proved (`individual` holds the best interval found, `individual.gave_up` says so).
    message : str
        The status in words, with the reason when there is one.
    """

    n: int
    m: int
    S: List[_V]
    S_fractions: List[str]
    lower: Bound[_V]
    upper: Bound[_V]
    notes: List[str]
    by_order: List[OrderRow[_V]] = field(default_factory=list)
    classical: List[ClassicalBound] = field(default_factory=list)
    individual: Optional[IndividualBounds[_V]] = None
    no_distribution_reason: str = ""
    question: str = "union"
    r: Optional[int] = None
    read_whole: bool = True
    not_read_whole_reason: str = ""
    success: bool = True
    status: int = 0
    message: str = "both bounds found"

    def plot(self, ax: Any = None, *, truth: Optional[float] = None,
             title: Optional[str] = None) -> Any:
        """The result as a picture with matplotlib, in the batch program's --plot look: the
        rows by order when it has them (by_order=True; the classical bounds beside them with
        classical=True), otherwise the interval, beside the interval from every intersection
        when it has one. `truth`, a value known to be the probability, is drawn across. Returns
        the matplotlib Axes; raises ImportError, naming matplotlib, when it is not installed."""
        from .plotting import plot_bounds
        return plot_bounds(self, ax, truth=truth, title=title)

    def __repr__(self) -> str:
        asked = "" if self.question == "union" else f", {self.question}={self.r}"
        return (f"Bounds(n={self.n}, m={self.m}{asked}, lower={_shown(self.lower.value)}, "
                f"upper={_shown(self.upper.value)}, status={self.status})")


def _shown(value: Optional[_Value]) -> str:
    """A bound in a repr: a Fraction as 3/4, which reads better in a line of figures than
    Fraction(3, 4)."""
    return str(value) if isinstance(value, Fraction) else repr(value)


def _whole(name: str, value: Any, low: int = 0, high: int = 2**31 - 1) -> int:
    """An int for the library: TypeError for what is no int, ValueError for one out of range."""
    if isinstance(value, bool) or not isinstance(value, numbers.Integral):
        raise TypeError(f"{name} must be an int, not {type(value).__name__}")
    whole = int(value)
    if not low <= whole <= high:
        high_text = "n=" + str(high) if name in _QUESTION_KEYWORDS else str(high)
        raise ValueError(f"{name} must be a whole number from {low} to {high_text}, not {value}")
    return whole


def _moments(moments: Any) -> List[str]:
    """The moments as the library's text: a sequence of numbers or strings, never one string."""
    if isinstance(moments, (str, bytes)):
        raise TypeError("moments must be a sequence of numbers, not a string")
    try:
        items = list(moments)
    except TypeError:
        raise TypeError(
            f"moments must be a sequence of numbers, not {type(moments).__name__}"
        ) from None
    for i, x in enumerate(items):
        # Decimal is no numbers.Real: it refuses to mix with floats, not to be a moment.
        if isinstance(x, bool) or not isinstance(x, (numbers.Real, Decimal, str)):
            raise TypeError(
                f"moments[{i}] must be a number or a string such as \"3/4\", "
                f"not {type(x).__name__}"
            )
    return [_moment_text(x) for x in items]


def _readable(file: Any) -> str:
    """The file's path, after opening it once, so that a file that cannot be read raises the
    OSError that says why."""
    try:
        given = os.fspath(file)
    except TypeError:
        raise TypeError(f"file must be a path, not {type(file).__name__}") from None
    path = os.fsdecode(given) if isinstance(given, bytes) else str(given)
    with open(path, "rb"):
        pass
    return path


def _moment_text(x: Any) -> str:
    """A moment as the batch program's --moments would take it; floats by their shortest
    repr, so that 0.1 is 1/10 as written, and Decimals as written, every digit kept."""
    if isinstance(x, str):
        return str(x)
    if isinstance(x, Decimal):
        return str(x)
    if isinstance(x, float):
        # float's own repr: numpy's float64 is a float whose repr names its type under numpy 2.
        return float.__repr__(x)
    if isinstance(x, numbers.Integral):
        return str(int(x))
    if isinstance(x, numbers.Rational):
        return f"{x.numerator}/{x.denominator}"
    # Other reals (numpy's float32, say) by their own shortest decimal.
    return str(x)


def _bound(bound: Any, exact: bool) -> Bound[Any]:
    convert = Fraction if exact else float
    return Bound(
        value=(Fraction(bound.fraction) if exact else bound.value) if bound.found else None,
        fraction=bound.fraction if bound.found else None,
        basis=list(bound.basis),
        solution=[Fraction(x) for x in bound.solution_fractions] if exact
        else [convert(x) for x in bound.solution],
        solution_fractions=list(bound.solution_fractions),
        status=bound.status,
        basis_changes=bound.basis_changes,
        degenerate=bound.degenerate,
        seconds=bound.seconds,
    )


def _individual_bound(bound: Any, exact: bool) -> IndividualBound[Any]:
    return IndividualBound(
        value=(Fraction(bound.fraction) if exact else bound.value) if bound.found else None,
        fraction=bound.fraction if bound.found else None,
        status=bound.status,
        method=bound.method if bound.found else None,
        atoms=bound.atoms,
        basis_changes=bound.basis_changes,
        seconds=bound.seconds,
        sharp=bound.sharp,
    )


def _individual(result: Any, exact: bool) -> Optional[IndividualBounds[Any]]:
    given = result.individual
    if not given.given:
        return None
    return IndividualBounds(
        lower=_individual_bound(given.lower, exact),
        upper=_individual_bound(given.upper, exact),
        methods=[
            IndividualMethod(
                name=method.name,
                side=method.side,
                value=Fraction(method.fraction) if exact else method.value,
                fraction=method.fraction,
                tightest=method.tightest,
                informative=method.informative,
            )
            for method in given.methods
        ],
        no_distribution_reason=given.no_distribution_reason,
        tolerance=(Fraction(given.tolerance_fraction) if exact else given.tolerance)
        if given.tolerance_fraction else None,
        tolerance_fraction=given.tolerance_fraction or None,
        smallest_tolerance=Fraction(given.smallest_tolerance)
        if given.smallest_tolerance else None,
        gave_up=given.gave_up or None,
    )


def _row(row: Any, exact: bool) -> OrderRow[Any]:
    return OrderRow(
        k=row.k,
        status=row.status,
        lower=_bound(row.lower, exact),
        upper=_bound(row.upper, exact),
        bonferroni=row.bonferroni if row.classical else None,
        bonferroni_side=row.bonferroni_side if row.classical else None,
        dawson_sankoff_lower=row.dawson_sankoff_lower if row.classical else None,
        kwerel_upper=row.kwerel_upper if row.classical else None,
    )


# This package's folder, to tell its frames from its caller's.
_PACKAGE_FOLDER = os.path.dirname(os.path.abspath(__file__)) + os.sep


def _warn_notes(notes: List[str]) -> None:
    """Each note as a UnionboundWarning, pointed at the first caller outside this package."""
    if not notes:
        return
    # Level 1 is this function, 2 its caller; frame 2 up is at level 3.
    level = 3
    frame: Optional[FrameType] = sys._getframe(2)
    while frame is not None and frame.f_code.co_filename.startswith(_PACKAGE_FOLDER):
        frame = frame.f_back
        level += 1
    for note in notes:
        warnings.warn(note, UnionboundWarning, stacklevel=level)


def _bounds(result: Any, exact: bool, question: Tuple[str, int]) -> Bounds[Any]:
    _warn_notes(list(result.notes))
    return Bounds(
        n=result.n,
        m=result.m,
        S=[Fraction(s) for s in result.S_fractions] if exact else list(result.S),
        S_fractions=list(result.S_fractions),
        lower=_bound(result.lower, exact),
        upper=_bound(result.upper, exact),
        notes=list(result.notes),
        by_order=[_row(row, exact) for row in result.by_order],
        classical=[
            ClassicalBound(name=row.name, side=row.side, value=row.value, tightest=row.tightest)
            for row in result.classical
        ],
        individual=_individual(result, exact),
        no_distribution_reason=result.no_distribution_reason,
        question=question[0],
        r=None if question[0] == "union" else question[1],
        read_whole=result.read_whole,
        not_read_whole_reason=result.not_read_whole_reason,
        **_outcome(result),
    )


def _outcome(result: Any) -> Dict[str, Any]:
    success, status, message = _unionbound.outcome(result)
    return dict(success=success, status=status, message=message)


def _intersection_list(n: int, intersections: Any) -> Tuple[int, List[str]]:
    """The largest order and the probabilities in the order of prob.txt, from a mapping keyed
    by tuples of events numbered from 1."""
    if not hasattr(intersections, "items"):
        raise TypeError("intersections must be a mapping from tuples of events to probabilities, "
                        f"not {type(intersections).__name__}")
    given: Dict[Tuple[int, ...], str] = {}
    for key, value in intersections.items():
        if not isinstance(key, tuple) or not key:
            raise TypeError(f"intersections: the key {key!r} is not a non-empty tuple of events")
        for event in key:
            if isinstance(event, bool) or not isinstance(event, numbers.Integral):
                raise TypeError(f"intersections: the key {key!r} holds {event!r}, not an event "
                                "number")
            if not 1 <= int(event) <= n:
                raise ValueError(f"intersections: the key {key!r} names event {event}; events "
                                 f"are numbered from 1 to n={n}")
        events = tuple(sorted(int(e) for e in key))
        if len(set(events)) != len(events):
            raise ValueError(f"intersections: the key {key!r} names an event twice")
        if events in given:
            raise ValueError(f"intersections: the events {events} are given twice")
        given[events] = _moment_text(value)
    order = max((len(k) for k in given), default=0)
    probabilities: List[str] = []
    for k in range(1, order + 1):
        for subset in combinations(range(1, n + 1), k):
            if subset not in given:
                raise ValueError(f"intersections: every subset of up to {order} events is "
                                 f"needed; {subset} is missing")
            probabilities.append(given[subset])
    return order, probabilities


def _named_by_events(error: ValueError, n: int) -> ValueError:
    """The library's refusal of an intersection, which it names by its place in the file's
    order ("probabilities[3]: ..."), named by the key that gave it ("intersections[(1, 2)]:
    ...")."""
    found = re.match(r"probabilities\[(\d+)\]: (.*)", str(error), re.S)
    if found is None:
        return error
    place = int(found.group(1))
    for k in range(1, n + 1):
        for subset in combinations(range(1, n + 1), k):
            if place == 0:
                return ValueError(f"intersections[{subset}]: {found.group(2)}")
            place -= 1
    return error


# The questions besides the union, by their keywords (at_least=R, exactly=R, ...), as the
# library's table of questions names them.
_QUESTION_KEYWORDS = tuple(keyword for keyword, _, _ in _unionbound.question_kinds())


def question_kinds() -> List[Tuple[str, str]]:
    """The questions `sharp_bounds` and `by_order` ask besides the union, each by a keyword that
    takes R (``at_least=3``), as the library's table of questions names them.

    Parameters
    ----------

    Returns
    -------
    list of (str, str)
        Each question's keyword and what it asks:
        ``("at_least", "bound P(at least R of the n events occur) instead, 1 <= R <= n")``, ...

    Raises
    ------
    Nothing.
    """
    return [(keyword, help_text) for keyword, _, help_text in _unionbound.question_kinds()]


def _question(n: int, function: str, asked: Dict[str, Any]) -> Tuple[str, int]:
    """The question's keyword and R, from the keywords given: at most one question."""
    for keyword in asked:
        if keyword not in _QUESTION_KEYWORDS:
            raise TypeError(f"{function}() got an unexpected keyword argument '{keyword}'")
    given = [keyword for keyword in _QUESTION_KEYWORDS if asked.get(keyword) is not None]
    refusal = _unionbound.questions_refusal(given)
    if refusal:
        raise ValueError(refusal)
    if given:
        return given[0], _whole(given[0], asked[given[0]], 1, n)
    return "union", 1



@overload
def sharp_bounds(
    n: int,
    moments: Optional[Iterable[_Moment]] = None,
    *,
    file: Optional[_Path] = None,
    m: Optional[int] = None,
    exact: Literal[False] = False,
    by_order: bool = False,
    classical: bool = False,
    accept_short: bool = False,
    sums: Optional["PartialSums"] = None,
    intersections: Optional[Dict[Tuple[int, ...], _Moment]] = None,
    individual: bool = False,
    tolerance: Optional[_Moment] = None,
    time_limit: Optional[float] = None,
    **question: Optional[int],
) -> Bounds[float]: ...


@overload
def sharp_bounds(
    n: int,
    moments: Optional[Iterable[_Moment]] = None,
    *,
    file: Optional[_Path] = None,
    m: Optional[int] = None,
    exact: Literal[True],
    by_order: bool = False,
    classical: bool = False,
    accept_short: bool = False,
    sums: Optional["PartialSums"] = None,
    intersections: Optional[Dict[Tuple[int, ...], _Moment]] = None,
    individual: bool = False,
    tolerance: Optional[_Moment] = None,
    time_limit: Optional[float] = None,
    **question: Optional[int],
) -> Bounds[Fraction]: ...


@overload
def sharp_bounds(
    n: int,
    moments: Optional[Iterable[_Moment]] = None,
    *,
    file: Optional[_Path] = None,
    m: Optional[int] = None,
    exact: bool = False,
    by_order: bool = False,
    classical: bool = False,
    accept_short: bool = False,
    sums: Optional["PartialSums"] = None,
    intersections: Optional[Dict[Tuple[int, ...], _Moment]] = None,
    individual: bool = False,
    tolerance: Optional[_Moment] = None,
    time_limit: Optional[float] = None,
    **question: Optional[int],
) -> Union[Bounds[float], Bounds[Fraction]]: ...


def sharp_bounds(
    n: int,
    moments: Optional[Iterable[_Moment]] = None,
    *,
    file: Optional[_Path] = None,
    m: Optional[int] = None,
    exact: bool = False,
    by_order: bool = False,
    classical: bool = False,
    accept_short: bool = False,
    sums: Optional["PartialSums"] = None,
    intersections: Optional[Dict[Tuple[int, ...], _Moment]] = None,
    individual: bool = False,
    tolerance: Optional[_Moment] = None,
    time_limit: Optional[float] = None,
    **question: Optional[int],
) -> Union[Bounds[float], Bounds[Fraction]]:
    """The sharp lower and upper bounds on P(at least one of the n events occurs), or on
    P(at least R) or P(exactly R).

    Parameters
    ----------
    n : int
        The number of events, from 0 to 2**31 - 1.
    moments : iterable of int, float, Fraction, Decimal or str, optional
        S_1 .. S_m: floats by their shortest repr (0.1 is 1/10), Decimals and strings ("3/2",
        "0.75", "1E-8") as written, exactly; a list, a tuple, a numpy array, ... Either
        moments or file is given.
    file : str or os.PathLike, optional
        A file of intersection probabilities, as unionbound's prob.txt; needs m.
    m : int, optional
        With file, the largest order of the intersections to read.
    exact : bool, default False
        Give the values as Fractions instead of floats (the result is then a
        ``Bounds[Fraction]``, otherwise a ``Bounds[float]``).
    by_order : bool, default False
        Fill `Bounds.by_order` with the bounds from the orders 1 .. k alone, for every k.
    classical : bool, default False
        Fill `Bounds.classical` with the union's classical bounds, and the rows by order with
        those of their order.
    accept_short : bool, default False
        With file, take a file that was not read whole, letting the last number read stand
        for the rest as unionbound does, and say so in `Bounds.notes`.
    sums : PartialSums, optional
        Instead of moments or file: the merged sums of every part of a file (`sum_part`,
        `merge_sums`), which must cover it exactly once. The bounds are the whole file's; the
        classical table lacks the bounds that use each pair, which need the pairs themselves.
    intersections : mapping of tuple of int to probability, optional
        Instead of moments, file or sums: the probability of each intersection, keyed by the
        events in it, numbered from 1 (``{(1,): 0.5, (2,): 0.4, (1, 2): 0.2}``); every subset of
        up to m events must be there, m being the largest key's size. The moments are their
        sums.
    individual : bool, default False
        With file or intersections: fill `Bounds.individual` with the bounds from every
        intersection given, not only from their sums, exactly: for n up to 20 the exact
        interval, above it the best bounds of the methods that take polynomial time. They lie
        inside the sharp bounds and are often much narrower.
    tolerance : int, float, Fraction, Decimal or str, optional
        With individual: the data are known only to within this (rounded or measured); the
        bounds are over every distribution that gives each intersection a probability within
        it of the value given, exactly, for n up to 20; past that, every other method over the
        values within it (the sums' with each S_k within C(n, k) times it), not sharp. Where
        the data fit nothing as given, `IndividualBounds.smallest_tolerance` says what would do.
    time_limit : float, optional
        With individual: the seconds the program over the atoms may take (0: no limit; 60
        unless given); past them the result has the best interval found, status 2.
    question : int, optional
        As a keyword, one question of `question_kinds()` with its R from 1 to n
        (``at_least=3``): its probability is bounded instead of the union's.

    Returns
    -------
    Bounds
        Both bounds; `success`, `status` and `message` say whether the data fit a
        distribution.

    Raises
    ------
    TypeError
        For an argument of the wrong type (a string of moments included).
    ValueError
        For a value out of range, a moment that is no number, both or neither of moments and
        file, or a file not read whole without accept_short.
    OSError
        The error of opening a file that cannot be opened (FileNotFoundError, ...).
    """
    n = _whole("n", n)
    kind, r = _question(n, "sharp_bounds", question)
    if individual and file is None and intersections is None:
        raise ValueError("individual needs the intersections themselves: file or intersections")
    if (tolerance is not None or time_limit is not None) and not individual:
        raise ValueError("tolerance and time_limit go with individual")
    tolerance_text = "" if tolerance is None else _moment_text(tolerance)
    if time_limit is None:
        time_limit = _unionbound.DEFAULT_TIME_LIMIT
    if isinstance(time_limit, bool) or not isinstance(time_limit, (int, float)) \
            or not time_limit >= 0 or time_limit == float("inf"):
        raise ValueError(f"time_limit must be a number of seconds at or above 0, not {time_limit!r}")
    if intersections is not None:
        if moments is not None or file is not None or sums is not None or m is not None \
                or accept_short or classical:
            raise ValueError("intersections go alone: no moments, file, sums, m, accept_short "
                             "or classical beside them")
        order, probabilities = _intersection_list(n, intersections)
        try:
            result = _unionbound.bounds_from_intersections(
                n, order, probabilities, kind, r, by_order, individual, tolerance_text,
                float(time_limit))
        except ValueError as error:
            raise _named_by_events(error, n) from None
        return _bounds(result, exact, (kind, r))
    if sums is not None:
        if moments is not None or file is not None or m is not None or accept_short:
            raise ValueError("sums go alone: no moments, file, m or accept_short beside them")
        if not isinstance(sums, PartialSums):
            raise TypeError(f"sums must be PartialSums, not {type(sums).__name__}")
        if sums.n != n:
            raise ValueError(f"the sums are for n={sums.n}, not n={n}")
        result = _unionbound.bounds_from_sums(sums.to_json(), kind, r, by_order, classical)
        return _bounds(result, exact, (kind, r))
    if (moments is None) == (file is None):
        raise ValueError("one of moments, file (with m) and sums is needed")
    if file is not None:
        if m is None:
            raise ValueError("file needs m, the largest order of its intersections")
        m = _whole("m", m)
        result = _unionbound.sharp_bounds_from_file(
            _readable(file), n, m, kind, r, by_order, classical, accept_short, individual,
            tolerance_text, float(time_limit)
        )
    else:
        if m is not None:
            raise ValueError("m goes with file: the moments' count is their order")
        if accept_short:
            raise ValueError("accept_short goes with file")
        result = _unionbound.sharp_bounds(n, _moments(moments), kind, r, by_order, classical)
    return _bounds(result, exact, (kind, r))



@overload
def by_order(
    n: int,
    moments: Optional[Iterable[_Moment]] = None,
    *,
    file: Optional[_Path] = None,
    m: Optional[int] = None,
    exact: Literal[False] = False,
    classical: bool = False,
    accept_short: bool = False,
    **question: Optional[int],
) -> List[OrderRow[float]]: ...


@overload
def by_order(
    n: int,
    moments: Optional[Iterable[_Moment]] = None,
    *,
    file: Optional[_Path] = None,
    m: Optional[int] = None,
    exact: Literal[True],
    classical: bool = False,
    accept_short: bool = False,
    **question: Optional[int],
) -> List[OrderRow[Fraction]]: ...


@overload
def by_order(
    n: int,
    moments: Optional[Iterable[_Moment]] = None,
    *,
    file: Optional[_Path] = None,
    m: Optional[int] = None,
    exact: bool = False,
    classical: bool = False,
    accept_short: bool = False,
    **question: Optional[int],
) -> Union[List[OrderRow[float]], List[OrderRow[Fraction]]]: ...


def by_order(
    n: int,
    moments: Optional[Iterable[_Moment]] = None,
    *,
    file: Optional[_Path] = None,
    m: Optional[int] = None,
    exact: bool = False,
    classical: bool = False,
    accept_short: bool = False,
    **question: Optional[int],
) -> Union[List[OrderRow[float]], List[OrderRow[Fraction]]]:
    """The sharp bounds from the orders 1 .. k alone, for k = 1 .. m: how much each further
    moment narrows the bounds.

    Parameters
    ----------
    n : int
        The number of events.
    moments : iterable of int, float, Fraction, Decimal or str, optional
        S_1 .. S_m, as `sharp_bounds` takes them. Either moments or file is given.
    file : str or os.PathLike, optional
        A file of intersection probabilities; needs m.
    m : int, optional
        With file, the largest order of the intersections to read.
    exact : bool, default False
        Give the values as Fractions instead of floats.
    classical : bool, default False
        Give each row the classical bounds of its order (the union only).
    accept_short : bool, default False
        With file, take a file that was not read whole.
    question : int, optional
        As a keyword, one question of `question_kinds()` with its R from 1 to n
        (``at_least=3``): its probability is bounded instead of the union's.

    Returns
    -------
    list of OrderRow
        One row for each k from 1 to min(m, n), in that order (orders above n are 0 for any
        n events); `sharp_bounds(..., by_order=True)` gives the same rows in
        `Bounds.by_order`.

    Raises
    ------
    TypeError
        For an argument of the wrong type.
    ValueError
        For a value out of range or unusable data, as `sharp_bounds` refuses them.
    OSError
        The error of opening a file that cannot be opened.
    """
    _question(n, "by_order", question)
    return sharp_bounds(n, moments, file=file, m=m, exact=exact, by_order=True,
                        classical=classical, accept_short=accept_short,
                        **cast(Dict[str, Any], question)).by_order


def classical_bounds(
    n: int,
    moments: Optional[Iterable[_Moment]] = None,
    *,
    file: Optional[_Path] = None,
    m: Optional[int] = None,
    accept_short: bool = False,
) -> List[ClassicalBound]:
    """The classical lower and upper bounds on P(at least one of the n events occurs) from
    the same moments, as the batch program's --classical shows them beside the sharp ones.

    Parameters
    ----------
    n : int
        The number of events.
    moments : iterable of int, float, Fraction, Decimal or str, optional
        S_1 .. S_m, as `sharp_bounds` takes them. Either moments or file is given.
    file : str or os.PathLike, optional
        A file of intersection probabilities; needs m.
    m : int, optional
        With file, the largest order of the intersections to read.
    accept_short : bool, default False
        With file, take a file that was not read whole.

    Returns
    -------
    list of ClassicalBound
        The rows of the batch program's --classical table: the sharp bounds first, then the
        Bonferroni, Dawson-Sankoff and Kwerel bounds, the tightest of each side marked.

    Raises
    ------
    TypeError
        For an argument of the wrong type.
    ValueError
        For a value out of range or unusable data, as `sharp_bounds` refuses them.
    OSError
        The error of opening a file that cannot be opened.
    """
    return sharp_bounds(n, moments, file=file, m=m, classical=True,
                        accept_short=accept_short).classical



def _pair_matrix(n: int, pairs: Any) -> Dict[Tuple[int, ...], _Moment]:
    """The pairs of a symmetric n x n matrix (a numpy array, a list of rows) keyed as
    `sharp_bounds`' intersections take them; its diagonal is not read."""
    shape = getattr(pairs, "shape", None)
    rows = [list(row) for row in pairs] if shape is None else [list(row) for row in pairs.tolist()]
    if len(rows) != n or any(len(row) != n for row in rows):
        found = tuple(shape) if shape is not None else (len(rows), "...")
        raise ValueError(f"pairs must be a square matrix of n={n} rows and columns, one per "
                         f"event, not of shape {found}")
    given: Dict[Tuple[int, ...], _Moment] = {}
    for i in range(n):
        for j in range(i + 1, n):
            if _moment_text(rows[i][j]) != _moment_text(rows[j][i]):
                raise ValueError(f"pairs must be symmetric: pairs[{i}][{j}] = {rows[i][j]!r} but "
                                 f"pairs[{j}][{i}] = {rows[j][i]!r} (events {i + 1} and {j + 1})")
            given[(i + 1, j + 1)] = rows[i][j]
    return given


def individual_bounds(
    singles: Iterable[_Moment],
    pairs: Any,
    *,
    exact: bool = False,
    tolerance: Optional[_Moment] = None,
    time_limit: Optional[float] = None,
) -> IndividualBounds[Any]:
    """The bounds on P(at least one of the n events occurs) from every single and every pair,
    as they are usually held: a vector of P(A_i) and a symmetric matrix of P(A_i A_j).

    Parameters
    ----------
    singles : iterable of int, float, Fraction, Decimal or str
        P(A_1) .. P(A_n), as `sharp_bounds` takes moments; a list, a numpy array, ...
    pairs : n x n matrix
        pairs[i][j] = P(A_i+1 A_j+1) for i != j: a numpy array or a list of rows, symmetric;
        the diagonal is not read. Events are numbered from 0 here, from 1 in messages.
    exact : bool, default False
        Give the values as Fractions instead of floats.
    tolerance : int, float, Fraction, Decimal or str, optional
        The data are known only to within this, as `sharp_bounds` takes it.
    time_limit : float, optional
        The seconds the program over the atoms may take, as `sharp_bounds` takes it.

    Returns
    -------
    IndividualBounds
        As `Bounds.individual`: where the data fit no distribution, its bounds are None and
        `no_distribution_reason` says why; where the time ran out, `gave_up` says so and the
        interval is the best the other methods give.

    Raises
    ------
    TypeError
        For an argument of the wrong type.
    ValueError
        For a matrix of the wrong shape or not symmetric, or a value that is no number.
    """
    single_list = list(singles)
    n = len(single_list)
    given: Dict[Tuple[int, ...], _Moment] = {(i + 1,): p for i, p in enumerate(single_list)}
    given.update(_pair_matrix(n, pairs))
    result = sharp_bounds(n, intersections=given, exact=exact, individual=True,
                          tolerance=tolerance, time_limit=time_limit)
    assert result.individual is not None
    return result.individual


@overload
def moments_from_file(
    path: _Path,
    n: int,
    m: int,
    *,
    exact: Literal[False] = False,
    accept_short: bool = False,
) -> List[float]: ...


@overload
def moments_from_file(
    path: _Path,
    n: int,
    m: int,
    *,
    exact: Literal[True],
    accept_short: bool = False,
) -> List[Fraction]: ...


@overload
def moments_from_file(
    path: _Path,
    n: int,
    m: int,
    *,
    exact: bool = False,
    accept_short: bool = False,
) -> Union[List[float], List[Fraction]]: ...


def moments_from_file(
    path: _Path,
    n: int,
    m: int,
    *,
    exact: bool = False,
    accept_short: bool = False,
) -> Union[List[float], List[Fraction]]:
    """The binomial moments S_1 .. S_m of a file of intersection probabilities, each the exact
    sum of its block as written.

    Parameters
    ----------
    path : str or os.PathLike
        The file, as unionbound's prob.txt.
    n : int
        The number of events.
    m : int
        The largest order of the intersections to read.
    exact : bool, default False
        Give Fractions instead of the floats nearest to the sums.
    accept_short : bool, default False
        Take a file that was not read whole, letting the last number read stand for the rest.

    Returns
    -------
    list of float or Fraction
        S_1 .. S_m.

    Raises
    ------
    TypeError
        For an argument of the wrong type.
    ValueError
        For a value out of range, or a file not read whole without accept_short.
    OSError
        The error of opening a file that cannot be opened.
    """
    n = _whole("n", n)
    m = _whole("m", m)
    fractions = _unionbound.moments_from_file(_readable(path), n, m, accept_short)
    if exact:
        return [Fraction(s) for s in fractions]
    return [float(Fraction(s)) for s in fractions]


class PartialSums:
    """The exact sums of some parts of a probability file, for n events and orders 1 .. m:
    for each order the sum of its numbers as a Fraction and how many there were, and which
    bytes and indices of which file they cover.

    Parts are summed where they lie (`sum_part`), merged in any order and grouping
    (`merge_sums`, or a + b), and answered from once they cover the file exactly once
    (`sharp_bounds(n, sums=...)`). A gap or an overlap between parts raises ValueError with the
    range named. A PartialSums is immutable, compares and hashes by value, pickles, and
    travels as one line of JSON (`to_json`, `from_json`), the lines that unionbound-batch
    --partial prints and --sums reads.
    """

    __slots__ = ("_json", "_fields")

    def __init__(self, json_text: str) -> None:
        if not isinstance(json_text, str):
            raise TypeError(f"json_text must be a str, not {type(json_text).__name__}")
        # The library checks every field and writes the text in its one way, so that equal
        # sums have equal text however they were merged.
        self._json = _unionbound.checked_sums(json_text)
        self._fields = json.loads(self._json)

    @classmethod
    def from_json(cls, json_text: str) -> "PartialSums":
        """The sums of one line of JSON, as `to_json` and unionbound-batch --partial write it."""
        return cls(json_text)

    def to_json(self) -> str:
        """One line of JSON, the sums as exact fractions in strings."""
        return str(self._json)

    @property
    def n(self) -> int:
        return int(self._fields["n"])

    @property
    def m(self) -> int:
        return int(self._fields["m"])

    @property
    def sums(self) -> List[Fraction]:
        """The sum of the numbers of each order 1 .. m summed so far."""
        return [Fraction(s) for s in self._fields["sums"]]

    @property
    def counts(self) -> List[int]:
        """How many numbers of each order 1 .. m were summed."""
        return list(self._fields["counts"])

    @property
    def files(self) -> List[Dict[str, Any]]:
        """The files and, for each, the pieces covered: {"bytes": [from, to], "indices":
        [from, to]}, each range with its end excluded."""
        return cast(List[Dict[str, Any]], json.loads(json.dumps(self._fields["files"])))

    def merge(self, other: "PartialSums") -> "PartialSums":
        """The sums of both; ValueError when they overlap or are of other files or counts."""
        if not isinstance(other, PartialSums):
            raise TypeError(f"can only merge PartialSums, not {type(other).__name__}")
        return PartialSums(_unionbound.merge_sums(self._json, other._json))

    def __add__(self, other: "PartialSums") -> "PartialSums":
        if not isinstance(other, PartialSums):
            return NotImplemented
        return self.merge(other)

    def __eq__(self, other: object) -> bool:
        if not isinstance(other, PartialSums):
            return NotImplemented
        return bool(self._json == other._json)

    def __hash__(self) -> int:
        return hash(self._json)

    def __reduce__(self) -> Tuple[Any, Tuple[str]]:
        return (PartialSums.from_json, (self._json,))

    def __repr__(self) -> str:
        return f"PartialSums(n={self.n}, m={self.m}, counts={self.counts})"


def _offset(name: str, value: Any) -> int:
    return _whole(name, value, 0, 2**63 - 1)


def count_numbers(path: _Path, start: int = 0, end: Optional[int] = None) -> int:
    """How many numbers start in a byte range of a file, found by their boundaries alone: the
    fast pass that gives each later range its first index.

    Parameters
    ----------
    path : str or os.PathLike
        The file.
    start : int, default 0
        The range's first byte. A number that `start` cuts belongs to the range before.
    end : int, optional
        The byte after the range; None for the file's end.

    Returns
    -------
    int
        The count of words (runs of bytes without white space) that start in the range.

    Raises
    ------
    TypeError
        For an argument of the wrong type.
    ValueError
        For a negative offset.
    OSError
        The error of opening a file that cannot be opened.
    """
    path = _readable(path)
    stop = -1 if end is None else _offset("end", end)
    return int(_unionbound.count_numbers(path, _offset("start", start), stop))


def sum_part(
    path: _Path,
    n: int,
    m: int,
    *,
    start: int = 0,
    end: Optional[int] = None,
    first_index: int = 0,
    order: int = 0,
) -> PartialSums:
    """The exact sums of the numbers that start in bytes [start, end) of a file of
    intersection probabilities, for n events and orders up to m.

    Parameters
    ----------
    path : str or os.PathLike
        The file: a whole prob.txt, or with `order` a file of one order's numbers.
    n : int
        The number of events.
    m : int
        The largest order of the intersections.
    start : int
        The range's first byte.
    end : int, optional
        The byte after the range; None for the file's end.
    first_index : int
        The index (from 0) of the range's first number in the file: the count of the numbers
        before `start` (`count_numbers(path, 0, start)`, or the running total of the earlier
        ranges' counts).
    order : int
        0 for a file of every order in turn; k when every number of the file is of order k.

    Returns
    -------
    PartialSums
        The sums of each order, and the bytes and indices they cover.

    Raises
    ------
    TypeError
        For an argument of the wrong type.
    ValueError
        For a word that is not one number (named with its byte), a value out of range.
    OSError
        The error of opening a file that cannot be opened.
    """
    path = _readable(path)
    n = _whole("n", n)
    m = _whole("m", m)
    stop = -1 if end is None else _offset("end", end)
    return PartialSums(_unionbound.sum_part(path, n, m, _offset("start", start), stop,
                                            _offset("first_index", first_index),
                                            _whole("order", order, 0, m)))


def merge_sums(parts: Iterable[PartialSums]) -> PartialSums:
    """The sums of all the parts; any order and grouping gives the same.

    Parameters
    ----------
    parts : iterable of PartialSums
        The parts, from `sum_part` or earlier merges.

    Returns
    -------
    PartialSums
        Their merged sums, to answer from with `sharp_bounds(n, sums=...)` once they cover
        the file.

    Raises
    ------
    TypeError
        For a part that is no PartialSums.
    ValueError
        For no part, or for parts that overlap or are of other files or counts.
    """
    merged: Optional[PartialSums] = None
    for part in parts:
        if not isinstance(part, PartialSums):
            raise TypeError(f"parts must be PartialSums, not {type(part).__name__}")
        merged = part if merged is None else merged.merge(part)
    if merged is None:
        raise ValueError("no partial sums were given")
    return merged
