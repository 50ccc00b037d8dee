"""Pictures of bounds with matplotlib, in the look of the batch program's --plot SVG: the words,
colours and shapes come from the library's one table (`plot_style()`).

matplotlib is needed only here, and only when a picture is drawn: the rest of the package works
without it.
"""

from fractions import Fraction
from typing import Any, Dict, List, Optional, Sequence, Tuple, Union

from . import _unionbound

__all__ = ["plot_style", "plot_by_order", "plot_bounds"]

# The title of a picture of the rows by order.
_BY_ORDER_TITLE = "Sharp bounds from S_1 .. S_k"

# matplotlib's marker for each shape of the table.
_MARKERS = {"triangle_down": "v", "triangle_up": "^", "square": "s", "diamond": "D",
            "circle": "o", "plus": "P"}


def plot_style() -> List[Dict[str, str]]:
    """What every picture of bounds draws, and how, the sharp interval's bar first.

    Parameters
    ----------

    Returns
    -------
    list of dict
        One dict per series, with "name" (the field it draws: "sharp", "bonferroni_upper",
        "bonferroni_lower", "dawson_sankoff_lower", "kwerel_upper", "truth", "hunter_worsley"),
        "label" (the
        legend's words), "colour" ("#rrggbb") and "shape" ("bar" or a marker's shape).

    Raises
    ------
    Nothing.
    """
    return [dict(name=name, label=label, colour=colour, shape=shape)
            for name, label, colour, shape in _unionbound.plot_style()]


def _style(name: str) -> Dict[str, str]:
    return next(series for series in plot_style() if series["name"] == name)


def _pyplot() -> Any:
    try:
        import matplotlib.pyplot as pyplot
    except ImportError as error:
        raise ImportError("unionbound's plots need matplotlib, which is not installed "
                          "(Debian: apt install python3-matplotlib; pip: pip install matplotlib)"
                          ) from error
    return pyplot


def _axes(ax: Any) -> Any:
    if ax is not None:
        return ax
    _, new = _pyplot().subplots(figsize=(7.6, 4.6))
    return new


def _number(value: Union[float, Fraction, None]) -> Optional[float]:
    return None if value is None else float(value)


def _held(value: float) -> float:
    """A probability drawn at the nearer end of [0, 1] when beyond it, as the SVG draws it: an
    upper bound above 1 bounds as 1 does."""
    return min(1.0, max(0.0, value))


def _bar(ax: Any, x: float, low: Optional[float], high: Optional[float], first: bool) -> None:
    sharp = _style("sharp")
    if low is None or high is None:
        ax.text(x, 0.5, "none", ha="center", transform=ax.get_xaxis_transform())
        return
    low, high = _held(low), _held(high)
    ax.bar(x, high - low, bottom=low, width=0.6, color=sharp["colour"],
           alpha=_unionbound.PLOT_BAR_OPACITY, edgecolor=sharp["colour"],
           label=sharp["label"] if first else None)
    if high == low:
        # A point interval still shows, as a thick line across the bar's width.
        ax.hlines(low, x - 0.3, x + 0.3, colors=sharp["colour"], linewidth=4)


def _truth(ax: Any, truth: Optional[float]) -> None:
    if truth is not None:
        style = _style("truth")
        ax.axhline(float(truth), color=style["colour"], linestyle="--", label=style["label"])


def _finish(ax: Any, title: Optional[str]) -> Any:
    # A little room above and below, also where a bar starts or ends.
    ax.use_sticky_edges = False
    ax.margins(y=0.05)
    ax.autoscale_view()
    ax.set_ylabel("probability")
    if title is not None:
        ax.set_title(title)
    # The legend in the table's order, the bar first, as the SVG gives it.
    order = [series["label"] for series in plot_style()]
    handles, labels = ax.get_legend_handles_labels()
    entries = sorted(zip(handles, labels),
                     key=lambda entry: order.index(entry[1]) if entry[1] in order else len(order))
    ax.legend([handle for handle, _ in entries], [label for _, label in entries], loc="best",
              fontsize="small")
    return ax


def _markers(ax: Any, markers: Dict[str, Tuple[List[float], List[float]]]) -> None:
    """Each series' markers, one legend entry each, in the table's order."""
    for style in plot_style()[1:]:
        if style["name"] in markers:
            xs, ys = markers[style["name"]]
            ax.plot(xs, ys, linestyle="none", marker=_MARKERS[style["shape"]],
                    color=style["colour"], label=style["label"])


def plot_by_order(rows: Sequence[Any], ax: Any = None, *, truth: Optional[float] = None,
                  title: Optional[str] = _BY_ORDER_TITLE) -> Any:
    """The sharp interval from S_1 .. S_k against the order k, as a bar for each k, with the
    classical bounds of each order beside it where the rows have them (classical=True).

    Parameters
    ----------
    rows : list of OrderRow
        What `by_order` gives, or `Bounds.by_order`.
    ax : matplotlib Axes, optional
        Where to draw; a new figure's axes when not given.
    truth : float, optional
        A value known to be the probability, drawn as a dashed line across.
    title : str or None
        The axes' title.

    Returns
    -------
    matplotlib Axes
        The axes drawn on. A value beyond [0, 1] is drawn at the nearer end.

    Raises
    ------
    ImportError
        When matplotlib is not installed.
    """
    ax = _axes(ax)
    markers: Dict[str, Tuple[List[float], List[float]]] = {}
    for position, row in enumerate(rows):
        _bar(ax, row.k, _number(row.lower.value), _number(row.upper.value), position == 0)
        beside = []
        if row.bonferroni is not None:
            beside.append(("bonferroni_" + str(row.bonferroni_side), row.bonferroni))
        if row.dawson_sankoff_lower is not None:
            beside.append(("dawson_sankoff_lower", row.dawson_sankoff_lower))
        if row.kwerel_upper is not None:
            beside.append(("kwerel_upper", row.kwerel_upper))
        for place, (name, value) in enumerate(beside):
            xs, ys = markers.setdefault(name, ([], []))
            xs.append(row.k + 0.38 + 0.12 * place)
            ys.append(_held(float(value)))
    _markers(ax, markers)
    _truth(ax, truth)
    ax.set_xlabel("order k")
    ax.set_xticks([row.k for row in rows])
    return _finish(ax, title)


def plot_bounds(bounds: Any, ax: Any = None, *, truth: Optional[float] = None,
                title: Optional[str] = None) -> Any:
    """A result of `sharp_bounds` as a picture: its rows by order when it has them
    (by_order=True), otherwise its interval as a bar with Bonferroni's B_1 = S_1 beside it, and
    the interval from every intersection given with Hunter-Worsley's bound when it has them
    (individual=True).

    Parameters
    ----------
    bounds : Bounds
    ax : matplotlib Axes, optional
        Where to draw; a new figure's axes when not given.
    truth : float, optional
        A value known to be the probability, drawn as a dashed line across.
    title : str, optional
        The axes' title.

    Returns
    -------
    matplotlib Axes

    Raises
    ------
    ImportError
        When matplotlib is not installed.
    """
    if bounds.by_order:
        return plot_by_order(bounds.by_order, ax, truth=truth,
                             title=title if title is not None else _BY_ORDER_TITLE)
    ax = _axes(ax)
    _bar(ax, 0, _number(bounds.lower.value), _number(bounds.upper.value), True)
    ticks = [f"S_1 .. S_{bounds.m}"]
    # Bonferroni's B_1 = S_1 beside the sums, Hunter-Worsley beside every intersection.
    markers: Dict[str, Tuple[List[float], List[float]]] = {}
    if bounds.m >= 1:
        markers["bonferroni_upper"] = ([0.38], [_held(float(bounds.S[1]))])
    if bounds.individual is not None:
        _bar(ax, 1, _number(bounds.individual.lower.value),
             _number(bounds.individual.upper.value), False)
        ticks.append("every intersection")
        for method in bounds.individual.methods:
            if method.name == "Hunter-Worsley":
                markers["hunter_worsley"] = ([1.38], [_held(float(method.value))])
    _markers(ax, markers)
    ax.set_xticks(range(len(ticks)))
    ax.set_xticklabels(ticks)
    ax.set_xlim(-0.75, len(ticks) - 0.25)
    _truth(ax, truth)
    return _finish(ax, title)
