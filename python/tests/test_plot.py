"""The pictures of bounds drawn with matplotlib: what the figure holds (one bar per interval,
the classical bounds as markers, the true value across), the look shared with the batch
program's SVG, and a clear ImportError where matplotlib is missing."""

import os
import re
import subprocess
import sys
import xml.etree.ElementTree as ElementTree
from fractions import Fraction

import pytest

import unionbound

matplotlib = pytest.importorskip("matplotlib")
matplotlib.use("Agg")
from matplotlib import pyplot  # noqa: E402

# Ten independent events of probability 0.2: S_k = C(10, k) 0.2^k.
MOMENTS = [2, 1.8, 0.96, 0.336, 0.08064, 0.01344]
TRUTH = 1 - 0.8**10


@pytest.fixture(autouse=True)
def close_figures():
    yield
    pyplot.close("all")


def bars(ax):
    """(bottom, top) of each bar, in drawing order."""
    return [(patch.get_y(), patch.get_y() + patch.get_height()) for patch in ax.patches]


def legend(ax):
    return [text.get_text() for text in ax.get_legend().get_texts()]


def test_by_order_draws_one_bar_per_order_with_the_classical_bounds_beside():
    result = unionbound.sharp_bounds(n=10, moments=MOMENTS, by_order=True, classical=True)
    ax = result.plot(truth=TRUTH)
    assert [tick for tick in ax.get_xticks()] == [1, 2, 3, 4, 5, 6]
    drawn = bars(ax)
    assert len(drawn) == 6
    for (bottom, top), row in zip(drawn, result.by_order):
        assert bottom == pytest.approx(row.lower.value)
        assert top == pytest.approx(min(1.0, row.upper.value))
    assert all(low <= TRUTH <= high for low, high in drawn)
    style = unionbound.plot_style()
    assert legend(ax) == [series["label"] for series in style if series["name"] != "hunter_worsley"]
    # Each classical bound once per order where it exists, at its value.
    lines = {line.get_label(): line for line in ax.get_lines()}
    kwerel = lines["Kwerel (upper)"]
    assert list(kwerel.get_ydata()) == pytest.approx(
        [min(1.0, row.kwerel_upper) for row in result.by_order if row.kwerel_upper is not None])
    odd = lines["Bonferroni B_k, odd k (upper)"]
    assert len(odd.get_ydata()) == 3
    assert lines["true value"].get_ydata()[0] == pytest.approx(TRUTH)


def test_the_rows_of_by_order_plot_alike_and_exact_values_plot_as_floats():
    rows = unionbound.by_order(n=10, moments=MOMENTS[:3], exact=True)
    assert isinstance(rows[0].upper.value, Fraction)
    ax = unionbound.plot_by_order(rows)
    assert len(bars(ax)) == 3
    assert legend(ax) == ["sharp bounds, lower to upper"]
    assert bars(ax)[2] == pytest.approx((float(rows[2].lower.value), float(rows[2].upper.value)))


def test_an_interval_alone_and_the_interval_from_every_intersection_beside_it():
    alone = unionbound.sharp_bounds(n=10, moments=MOMENTS[:2]).plot()
    assert len(bars(alone)) == 1
    assert [label.get_text() for label in alone.get_xticklabels()] == ["S_1 .. S_2"]

    # Four independent events, their singles and pairs given.
    p = [0.2, 0.3, 0.25, 0.1]
    intersections = {(i + 1,): p[i] for i in range(4)}
    intersections.update({(i + 1, j + 1): p[i] * p[j] for i in range(4) for j in range(i + 1, 4)})
    both = unionbound.sharp_bounds(n=4, intersections=intersections, individual=True)
    truth = 1 - 0.8 * 0.7 * 0.75 * 0.9
    ax = both.plot(truth=truth)
    assert [label.get_text() for label in ax.get_xticklabels()] == [
        "S_1 .. S_2", "every intersection"]
    (sums_low, sums_high), (every_low, every_high) = bars(ax)
    assert sums_low <= every_low <= truth <= every_high <= sums_high
    # Bonferroni's B_1 = S_1 beside the sums, Hunter-Worsley beside every intersection.
    lines = {line.get_label(): line for line in ax.get_lines()}
    assert lines["Bonferroni B_k, odd k (upper)"].get_ydata()[0] == pytest.approx(sum(p))
    hunter_worsley = lines["Hunter-Worsley (upper)"].get_ydata()[0]
    assert every_high <= hunter_worsley


def test_a_row_without_bounds_says_none():
    # S_2 above C(n, 2): no distribution, so no bound at the second order.
    rows = unionbound.by_order(n=3, moments=[1.5, 3.5])
    ax = unionbound.plot_by_order(rows)
    assert "none" in [text.get_text() for text in ax.texts]


def test_drawn_on_the_axes_given():
    figure, (left, right) = pyplot.subplots(1, 2)
    result = unionbound.sharp_bounds(n=10, moments=MOMENTS[:2], by_order=True)
    assert result.plot(right, title="right") is right
    assert right.get_title() == "right"
    assert not left.patches


@pytest.mark.skipif(not os.environ.get("UNIONBOUND_BATCH"), reason="no batch program named")
def test_same_look_as_the_batch_programs_svg(tmp_path):
    """The SVG's legend and the colour of each of its markers are those matplotlib draws."""
    svg = tmp_path / "by-order.svg"
    subprocess.run([os.environ["UNIONBOUND_BATCH"], "--n", "10", "--moments",
                    ",".join(map(str, MOMENTS)), "--by-order", "--classical", "--plot", str(svg)],
                   check=True, capture_output=True)
    root = ElementTree.parse(svg).getroot()
    texts = [element.text for element in root.iter("{http://www.w3.org/2000/svg}text")]
    ax = unionbound.sharp_bounds(n=10, moments=MOMENTS, by_order=True, classical=True).plot()
    drawn = legend(ax)
    assert all(label in texts for label in drawn)
    svg_colours = {element.get("fill") for element in root.iter("{http://www.w3.org/2000/svg}path")}
    drawn_colours = {matplotlib.colors.to_hex(line.get_color()) for line in ax.get_lines()}
    assert drawn_colours == svg_colours
    bar_fill = next(element.get("fill") for element in root.iter("{http://www.w3.org/2000/svg}rect")
                    if element.get("class") == "sharp")
    assert matplotlib.colors.to_hex(ax.patches[0].get_facecolor()) == bar_fill


def test_without_matplotlib_the_error_names_it(monkeypatch):
    for name in [name for name in sys.modules if re.match(r"matplotlib(\.|$)", name)]:
        monkeypatch.setitem(sys.modules, name, None)
    result = unionbound.sharp_bounds(n=10, moments=MOMENTS[:2])
    with pytest.raises(ImportError, match="matplotlib.*python3-matplotlib"):
        result.plot()
    # Everything else works without it.
    assert unionbound.sharp_bounds(n=10, moments=MOMENTS[:2]).success
