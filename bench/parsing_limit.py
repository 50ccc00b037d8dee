#!/usr/bin/env python3
"""The interactive program's whole run on a large "prob.txt" beside the parsing limit.

    bench/parsing_limit.py BUILD FILE N M [ROUNDS [OTHER_BUILD]]

Times, as separate processes taken by turns in each round (the order rotating from round to
round): `from_chars_pass` (every number converted by std::from_chars and summed, on every core:
what any reader that converts every number can at best approach), `unionbound` on every core,
and `unionbound` with UNIONBOUND_THREADS=1. Prints each run's median wall time and peak
resident memory, and the medians of the per-round ratios, which the load of a shared machine
moves far less than the times themselves. With OTHER_BUILD (say a build of the commit before a
change), its `unionbound` runs by turns with the others, on every core and on one thread.
"""
import os
import statistics
import subprocess
import sys
import tempfile
import time


def timed(command, stdin_text, cwd, env):
    """Wall seconds and peak resident MiB of one run; fails loudly on a failed run.

    GNU time reports the memory: a child's own rusage would count the Python process it was
    forked from."""
    start = time.perf_counter()
    done = subprocess.run(["/usr/bin/time", "-f", "%M"] + command, cwd=cwd, env=env,
                          input=stdin_text.encode(), stdout=subprocess.DEVNULL,
                          stderr=subprocess.PIPE, check=False)
    seconds = time.perf_counter() - start
    error = done.stderr.decode()
    if done.returncode != 0:
        sys.exit(f"parsing_limit: {command[0]} exited {done.returncode}: {error}")
    return seconds, int(error.split()[-1]) / 1024.0


def main():
    if len(sys.argv) not in (5, 6, 7):
        sys.exit(__doc__)
    build, path, n, m = sys.argv[1], os.path.abspath(sys.argv[2]), sys.argv[3], sys.argv[4]
    rounds = int(sys.argv[5]) if len(sys.argv) >= 6 else 9
    other = os.path.abspath(os.path.join(sys.argv[6], "apps/unionbound/unionbound")) \
        if len(sys.argv) == 7 else None
    program = os.path.abspath(os.path.join(build, "apps/unionbound/unionbound"))
    limit = os.path.abspath(os.path.join(build, "bench/from_chars_pass"))
    with tempfile.TemporaryDirectory() as folder:
        os.symlink(path, os.path.join(folder, "prob.txt"))
        every_core = dict(os.environ)
        every_core.pop("UNIONBOUND_THREADS", None)
        one_thread = dict(every_core, UNIONBOUND_THREADS="1")
        runs = {
            "from_chars pass, every core": ([limit, path], "", every_core),
            "unionbound, every core": ([program], f"{n}\n{m}\n\n", every_core),
            "unionbound, 1 thread": ([program], f"{n}\n{m}\n\n", one_thread),
            "from_chars pass, 1 thread": ([limit, path, "1"], "", every_core),
        }
        if other:
            runs["other build, every core"] = ([other], f"{n}\n{m}\n\n", every_core)
            runs["other build, 1 thread"] = ([other], f"{n}\n{m}\n\n", one_thread)
        names = list(runs)
        times = {name: [] for name in names}
        memory = {name: [] for name in names}
        for round_number in range(rounds):
            shift = round_number % len(names)
            for name in names[shift:] + names[:shift]:
                seconds, mib = timed(*runs[name][:2], folder, runs[name][2])
                times[name].append(seconds)
                memory[name].append(mib)
    print(f"{rounds} rounds on {path}")
    print("| run | median time | peak memory |")
    print("|---|---|---|")
    for name in names:
        print(f"| {name} | {statistics.median(times[name]):.3f} s | "
              f"{max(memory[name]):.1f} MiB |")
    limit_times = times[names[0]]
    every, one = times[names[1]], times[names[2]]
    to_limit = statistics.median(e / f for e, f in zip(every, limit_times))
    speedup = statistics.median(o / e for o, e in zip(one, every))
    print(f"whole run on every core / parsing limit: {to_limit:.3f} (per-round median)")
    print(f"one thread / every core: {speedup:.3f} (per-round median)")
    pass_one = times[names[3]]
    print("the pass on one thread / on every core: "
          f"{statistics.median(o / e for o, e in zip(pass_one, limit_times)):.3f} (per-round median)")
    if other:
        other_every, other_one = times[names[4]], times[names[5]]
        print("other build / this one, every core: "
              f"{statistics.median(o / e for o, e in zip(other_every, every)):.3f}; one thread: "
              f"{statistics.median(o / e for o, e in zip(other_one, one)):.3f} (per-round medians)")
        print("other build, one thread / every core: "
              f"{statistics.median(o / e for o, e in zip(other_one, other_every)):.3f}")


if __name__ == "__main__":
    main()
