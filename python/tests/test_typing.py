"""The package's type hints as a type checker reads them: mypy --strict passes on the Python
examples of the README and the manual and on typed uses of the results, and sees a float where
exact=False gives one and a Fraction where exact=True does. Skipped where mypy is missing
(Debian's mypy, which tools/setup installs)."""

import importlib.util
import os
import pathlib
import re
import subprocess
import sys

import pytest

import unionbound

pytestmark = pytest.mark.skipif(importlib.util.find_spec("mypy") is None,
                                reason="mypy is not installed")

SOURCE = pathlib.Path(__file__).resolve().parents[2]
PAGES = [SOURCE / "README.md"] + sorted((SOURCE / "docs").glob("*.md"))

# What the pages' interactive examples take for granted.
PREAMBLE = """\
from decimal import Decimal
from fractions import Fraction

import numpy
import unionbound
"""

# Typed uses of the results: a bound that exists narrows to the type exact asks for.
TYPED_USE = """\
from fractions import Fraction
from typing import List

import unionbound
import unionbound.distributed

r = unionbound.sharp_bounds(n=3, moments=[1.5, 0.75])
if r.lower.value is not None:
    x: float = r.lower.value
e = unionbound.sharp_bounds(n=3, moments=["3/2", "3/4"], exact=True)
assert e.upper.value is not None
y: Fraction = e.upper.value
solution: List[Fraction] = e.lower.solution
s: List[float] = unionbound.moments_from_file("prob.txt", n=3, m=2)
rows = unionbound.by_order(n=10, moments=[2, 1.8, 0.96, 0.336], at_most=3, exact=True)
z: Fraction = rows[0].k * Fraction(1)
d = unionbound.distributed.bounds("prob.txt", n=3, m=2, at_least=2)
reveal_type(r.lower.value)
reveal_type(e.lower.value)
reveal_type(rows[0].upper.value)
reveal_type(d.upper.value)
"""


def page_examples():
    """Each ```python block of the README and the manual as a program: the lines after >>> and
    ... of an interactive one (its output left out), a script as it stands."""
    blocks = [block for page in PAGES
              for block in re.findall(r"```python\n(.*?)```", page.read_text(), re.S)]
    programs = []
    for block in blocks:
        if ">>> " in block:
            lines = [line[4:] for line in block.splitlines()
                     if line.startswith(">>> ") or line.startswith("... ")]
            programs.append(PREAMBLE + "\n".join(lines) + "\n")
        else:
            programs.append(block)
    return programs


def mypy(paths, tmp_path, scripts_with_dask):
    """mypy --strict's report on the files, the package found where the tests import it. Dask's
    Client and LocalCluster carry no types, so a script that starts them calls untyped
    functions: those scripts alone may (everything of this package in them is typed)."""
    package_root = pathlib.Path(unionbound.__file__).resolve().parents[1]
    env = dict(os.environ)
    env["PYTHONPATH"] = os.pathsep.join(
        [str(package_root)] + [p for p in env.get("PYTHONPATH", "").split(os.pathsep) if p])
    config = tmp_path / "mypy.ini"
    config.write_text("[mypy]\n" + "".join(f"[mypy-{path.stem}]\nallow_untyped_calls = True\n"
                                            for path in scripts_with_dask))
    run = subprocess.run(
        [sys.executable, "-m", "mypy", "--strict", "--config-file", str(config), "--cache-dir",
         str(tmp_path / "cache"), *map(str, paths)],
        capture_output=True, text=True, env=env, cwd=tmp_path)
    return run.stdout + run.stderr


def test_strict_on_the_pages_and_typed_uses(tmp_path):
    examples = page_examples()
    assert len(examples) >= 2
    paths = []
    for k, program in enumerate(examples + [TYPED_USE]):
        paths.append(tmp_path / f"example_{k}.py")
        paths[-1].write_text(program)
    report = mypy(paths, tmp_path, [path for path in paths
                                    if "from distributed import" in path.read_text()])
    assert ": error:" not in report, report
    revealed = re.findall(r'Revealed type is "(.*)"', report)
    assert revealed == ["Union[builtins.float, None]", "Union[fractions.Fraction, None]",
                        "Union[fractions.Fraction, None]", "Union[builtins.float, None]"], report
