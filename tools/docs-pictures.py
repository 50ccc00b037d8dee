#!/usr/bin/env python3
"""The manual's pictures from Python and the batch program, drawn while the manual is built
(tools/build-docs), so that they never drift from what the code draws.

    docs-pictures.py BUILD_DIR OUT_DIR

BUILD_DIR holds the built batch program and Python module (PYTHONPATH names its python/).
"""
import pathlib
import subprocess
import sys
import warnings

import matplotlib

matplotlib.use("Agg")
import unionbound  # noqa: E402

# Ten independent events of probability 0.2: S_k = C(10, k) 0.2^k, the union 1 - 0.8^10.
TEN_EVENTS = [2, 1.8, 0.96, 0.336, 0.08064, 0.01344]


def save(ax, path):
    ax.figure.savefig(path, dpi=96, bbox_inches="tight")
    matplotlib.pyplot.close(ax.figure)


def main():
    build, out = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
    examples = pathlib.Path(__file__).resolve().parents[1] / "examples"
    out.mkdir(parents=True, exist_ok=True)
    batch = build / "apps" / "unionbound-batch" / "unionbound-batch"
    subprocess.run([str(batch), "--n", "10", "--moments", ",".join(map(str, TEN_EVENTS)),
                    "--by-order", "--classical", "--plot", str(out / "by-order.svg")],
                   check=True, stdout=subprocess.DEVNULL)
    warnings.simplefilter("ignore", unionbound.UnionboundWarning)

    result = unionbound.sharp_bounds(n=10, moments=TEN_EVENTS, by_order=True, classical=True)
    save(result.plot(truth=1 - 0.8**10), out / "by-order.png")

    # The walk-throughs of every intersection: the sums' interval beside the one from every
    # intersection, and the true value.
    bridge = unionbound.sharp_bounds(n=4, file=examples / "bridge-paths.txt", m=3,
                                     individual=True)
    save(bridge.plot(truth=12231 / 12500, title="The bridge's two-terminal reliability"),
         out / "bridge.png")
    tests = unionbound.sharp_bounds(n=10, file=examples / "ten-z-tests.txt", m=2,
                                    individual=True)
    save(tests.plot(truth=0.034449, title="Family-wise error of ten z-tests"),
         out / "ten-z-tests.png")


if __name__ == "__main__":
    main()
