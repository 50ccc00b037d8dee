#!/usr/bin/env python3
"""Every example of the README and the manual (docs/*.md), run as a reader would run it, and
its output compared with what the page shows, so that no page goes stale.

    check_examples.py SOURCE_DIR BUILD_DIR

A block whose first line starts with "$ " is a console session: each command runs with bash in
a scratch copy of examples/, with the built programs first on PATH, and what it prints (standard
output and standard error in one pipe, as a terminal shows them) must be the lines shown under
it. A line "..." (indented or not) stands for any
lines, and running times (a figure followed by " s", or after "Running time: ") are not
compared. The commands of one block run in turn in the same scratch folder. A ```python block with
">>> " prompts runs as a doctest where BUILD_DIR has the Python module. The R blocks are run by
the R package's tests, and the C++ example project by tests/install/check; a block that another
test runs follows a line "<!-- run by ... -->", which the HTML leaves unseen.
"""
import doctest
import os
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile

FENCE = re.compile(r"^```([a-z+]*)\n(.*?)^```$", re.S | re.M)
TIME = re.compile(r"\b\d+(\.\d+)?(e-?\d+)? s\b|(?<=^Running time: )\S+$")


def pages(source):
    return [source / "README.md"] + sorted((source / "docs").glob("*.md"))


def sessions(block):
    """(command, shown lines) of each "$ " command of a console block."""
    lines = block.rstrip("\n").split("\n")
    commands = []
    k = 0
    while k < len(lines):
        command = lines[k][2:]
        k += 1
        while command.endswith("\\") and k < len(lines):
            command = command[:-1] + "\n" + lines[k]
            k += 1
        shown = []
        while k < len(lines) and not lines[k].startswith("$ "):
            shown.append(lines[k])
            k += 1
        commands.append((command, shown))
    return commands


def matches(printed, shown):
    """Whether the printed lines are the shown ones, "..." standing for any lines."""
    printed = [TIME.sub("<time>", line.rstrip()) for line in printed]
    shown = [TIME.sub("<time>", line.rstrip()) for line in shown]
    # A page cannot end a block with blank lines.
    while printed and not printed[-1]:
        printed.pop()

    def fit(p, s):
        if s == len(shown):
            return p == len(printed)
        if shown[s].strip() == "...":
            return any(fit(q, s + 1) for q in range(p, len(printed) + 1))
        return p < len(printed) and printed[p] == shown[s] and fit(p + 1, s + 1)

    return fit(0, 0)


def run_console(folder, build, command, shown):
    env = dict(os.environ, LC_ALL="C")
    env["PATH"] = os.pathsep.join([str(build / "apps" / "unionbound-batch"),
                                   str(build / "apps" / "unionbound"), env["PATH"]])
    done = subprocess.run(["bash", "-c", command], cwd=folder, env=env, stdout=subprocess.PIPE,
                          stderr=subprocess.STDOUT, text=True, timeout=120)
    printed = done.stdout.split("\n")
    if printed and printed[-1] == "":
        printed.pop()
    if matches(printed, shown):
        return None
    return "printed:\n" + "\n".join(printed) + "\nshown:\n" + "\n".join(shown)


def run_session(source, build, block):
    """Each command of a console block in turn, in one scratch copy of examples/; the failures."""
    failures = []
    with tempfile.TemporaryDirectory() as folder:
        shutil.copytree(source / "examples", pathlib.Path(folder) / "examples")
        for command, shown in sessions(block):
            failure = run_console(folder, build, command, shown)
            if failure:
                failures.append(f"$ {command}\n{failure}")
    return failures


def run_python(source, build, block, name):
    """The block as a doctest, in a scratch copy of examples/ with the shipped prob.txt beside
    it, the page's imports taken for granted."""
    if not (build / "python" / "unionbound").is_dir():
        return None
    if str(build / "python") not in sys.path:
        sys.path.insert(0, str(build / "python"))
    import decimal
    import fractions
    import warnings

    import numpy
    import unionbound
    names = {"Decimal": decimal.Decimal, "Fraction": fractions.Fraction, "numpy": numpy,
             "unionbound": unionbound}
    test = doctest.DocTestParser().get_doctest(block, names, name, name, 0)
    out = []
    runner = doctest.DocTestRunner(optionflags=doctest.ELLIPSIS | doctest.NORMALIZE_WHITESPACE)
    here = os.getcwd()
    with tempfile.TemporaryDirectory() as folder:
        shutil.copytree(source / "examples", pathlib.Path(folder) / "examples")
        shutil.copy(source / "examples" / "prob.txt", pathlib.Path(folder) / "prob.txt")
        os.chdir(folder)
        try:
            with warnings.catch_warnings():
                warnings.simplefilter("ignore")
                runner.run(test, out=out.append)
        finally:
            os.chdir(here)
    return "".join(out) if runner.failures else None


def shipped_picture(source, build):
    """examples/by-order.svg, which the README shows, is what the batch program draws now."""
    with tempfile.TemporaryDirectory() as folder:
        drawn = pathlib.Path(folder) / "by-order.svg"
        subprocess.run([str(build / "apps" / "unionbound-batch" / "unionbound-batch"), "--n", "10",
                        "--moments", "2,1.8,0.96,0.336,0.08064,0.01344", "--by-order",
                        "--classical", "--plot", str(drawn)], check=True,
                       stdout=subprocess.DEVNULL)
        if drawn.read_bytes() != (source / "examples" / "by-order.svg").read_bytes():
            return "examples/by-order.svg is not what the batch program draws now"
    return None


def main():
    source, build = pathlib.Path(sys.argv[1]).resolve(), pathlib.Path(sys.argv[2]).resolve()
    # The pages' plots draw without a display.
    os.environ["MPLBACKEND"] = "Agg"
    failures = []
    picture = shipped_picture(source, build)
    if picture:
        failures.append(picture)
    run = 0
    for page in pages(source):
        text = page.read_text()
        for match in FENCE.finditer(text):
            language, block = match.group(1), match.group(2)
            line = text[:match.start()].count("\n") + 1
            where = f"{page.relative_to(source)}:{line}"
            before = text[:match.start()].rstrip("\n").rsplit("\n", 1)[-1]
            if before.startswith("<!-- run by "):
                continue
            if block.startswith("$ "):
                run += len(sessions(block))
                failures += [f"{where}: {failure}" for failure in run_session(source, build, block)]
            elif language == "python" and ">>> " in block:
                run += 1
                failure = run_python(source, build, block, where)
                if failure:
                    failures.append(f"{where}:\n{failure}")
    for failure in failures:
        print(failure, end="\n\n")
    print(f"check_examples: {run} examples, {len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
