#!/usr/bin/env python3
"""The bounds from every intersection on problems whose answer is known: the family-wise error
of n two-sided z-tests at the Bonferroni threshold (equicorrelated, whose truth is a
one-dimensional integral, or AR(1)), each pair's probability from the bivariate normal written
with 17 digits, and the two-terminal reliability of small networks whose events are their
minimal paths being up (each edge up with probability 0.9, every intersection an exact decimal,
the truth by enumerating the edges' states). Writes the files in a temporary folder, runs the
batch program on each with --individual, and prints a table: exit status, wall time, the steps
of each side (basis changes, lower + upper), each side (sharp, or the method that gave it) and
the truth. With --clp, CLP's dual simplex over every atom beside it on the same file in the same
run: each side's value (or why there is none), time and steps."""
import argparse
import json
import os
import subprocess
import tempfile
import time
import itertools
import math
from fractions import Fraction

def Phi(x): return 0.5*math.erfc(-x/math.sqrt(2))
def phi(x): return math.exp(-x*x/2)/math.sqrt(2*math.pi)

# Gauss-Legendre nodes
def gauss_legendre(k):
    xs, ws = [], []
    for i in range(1, k+1):
        x = math.cos(math.pi*(i-0.25)/(k+0.5))
        for _ in range(100):
            p0, p1 = 1.0, x
            for j in range(2, k+1):
                p0, p1 = p1, ((2*j-1)*x*p1-(j-1)*p0)/j
            dp = k*(x*p1-p0)/(x*x-1)
            dx = p1/dp; x -= dx
            if abs(dx) < 1e-16: break
        xs.append(x); ws.append(2/((1-x*x)*dp*dp))
    return xs, ws
GL = gauss_legendre(64)

def lower_orthant(c, rho):
    # P(Z1 < -c, Z2 < -c) for correlation rho: Plackett's integral in r = rho sin(t).
    if rho == 0: return Phi(-c)**2
    a = math.asin(rho)
    s = 0.0
    xs, ws = GL
    for x, w in zip(xs, ws):
        t = a*(x+1)/2
        r = math.sin(t)
        s += w*math.exp(-c*c/(1+r))
    return Phi(-c)**2 + s*(a/2)/(2*math.pi)

def both_reject(c, rho):
    return 2*(lower_orthant(c, rho) + lower_orthant(c, -rho))

def multiple_testing(n, rho, kind, alpha=0.05):
    c = -norm_ppf(alpha/(2*n))
    single = 2*Phi(-c)
    corr = (lambda i, j: rho) if kind == 'equi' else (lambda i, j: rho**abs(i-j))
    vals = [single]*n + [both_reject(c, corr(i, j)) for i, j in itertools.combinations(range(n), 2)]
    truth = None
    if kind == 'equi':
        # 1 - P(all accept), W the common factor
        s = math.sqrt(rho); t = math.sqrt(1-rho)
        tot = 0.0; h = 0.002
        for k in range(-5000, 5001):
            w = k*h
            acc = Phi((c - s*w)/t) - Phi((-c - s*w)/t)
            tot += phi(w)*acc**n*h
        truth = 1 - tot
    return vals, truth

def norm_ppf(p):
    lo, hi = -40.0, 40.0
    for _ in range(200):
        mid = (lo+hi)/2
        if Phi(mid) < p: lo = mid
        else: hi = mid
    return (lo+hi)/2

def network_paths(edges, s, t):
    adj = {}
    for k, (u, v) in enumerate(edges):
        adj.setdefault(u, []).append((v, k)); adj.setdefault(v, []).append((u, k))
    paths = []
    def walk(u, seen, used):
        if u == t: paths.append(frozenset(used)); return
        for v, k in adj.get(u, []):
            if v not in seen: walk(v, seen | {v}, used + [k])
    walk(s, {s}, [])
    return paths

def network(edges, s, t, p, m):
    paths = network_paths(edges, s, t)
    n = len(paths)
    vals = []
    for k in range(1, m+1):
        for combo in itertools.combinations(range(n), k):
            u = frozenset().union(*(paths[i] for i in combo))
            vals.append(p**len(u))
    # truth: enumerate edge states
    E = len(edges); truth = Fraction(0)
    for state in range(1 << E):
        up = [k for k in range(E) if state >> k & 1]
        if any(all(state >> k & 1 for k in path) for path in paths):
            truth += p**len(up) * (1-p)**(E-len(up))
    return n, vals, truth

def grid(r, c):
    idx = lambda i, j: i*c+j
    e = []
    for i in range(r):
        for j in range(c):
            if j+1 < c: e.append((idx(i,j), idx(i,j+1)))
            if i+1 < r: e.append((idx(i,j), idx(i+1,j)))
    return e, 0, r*c-1

def complete(k):
    return [(a, b) for a in range(k) for b in range(a+1, k)], 0, k-1

def dec(v):
    k = 0
    while (v * 10**k).denominator != 1: k += 1
    q = v.numerator * 10**k // v.denominator
    txt = str(q).rjust(k+1, '0')
    return txt[:-k] + '.' + txt[-k:] if k else txt


def write_tests(path, n, rho, kind):
    vals, truth = multiple_testing(n, rho, kind)
    with open(path, "w") as f:
        f.write(" ".join("%.17g" % v for v in vals) + "\n")
    return truth


def write_network(path, shape, m):
    if shape == "bridge":
        e, s, t = [(0, 1), (0, 2), (1, 2), (1, 3), (2, 3)], 0, 3
    elif shape.startswith("grid"):
        r, c = map(int, shape[4:].split("x"))
        e, s, t = grid(r, c)
    else:
        e, s, t = complete(int(shape[1:]))
    n, vals, truth = network(e, s, t, Fraction(9, 10), m)
    with open(path, "w") as f:
        f.write(" ".join(dec(v) for v in vals) + "\n")
    return n, float(truth)


def run(batch, n, m, path, time_limit):
    start = time.monotonic()
    done = subprocess.run([batch, "--n", str(n), "--m", str(m), "--prob", path, "--individual",
                           "--time-limit", str(time_limit), "--json"],
                          capture_output=True, text=True)
    seconds = time.monotonic() - start
    found = json.loads(done.stdout)["individual"] if done.stdout else None
    return done.returncode, seconds, found


def side(bound):
    if bound["value"] is None:
        return "none"
    return "%.6g %s" % (bound["value"], "sharp" if bound["sharp"] else "(" + bound["method"] + ")")


def steps(found):
    if found is None:
        return ""
    return "%d + %d" % (found["lower"]["basis_changes"], found["upper"]["basis_changes"])


# CLP over every atom holds 2^n columns of up to C(n, <= m) entries each: past 16 events they
# take gigabytes.
MOST_CLP_EVENTS = 16


def run_clp(clp, n, m, path, time_limit):
    """CLP's dual simplex over every atom: each side's value (None where not solved), its steps
    and seconds, as clp_atoms prints them."""
    if n > MOST_CLP_EVENTS:
        return None
    done = subprocess.run([clp, str(n), str(m), path, str(time_limit)], capture_output=True,
                          text=True)
    return json.loads(done.stdout) if done.returncode == 0 else None


def clp_columns(found):
    if found is None:
        return "not run (2^n atoms)", ""
    shown = []
    for name in ("lower", "upper"):
        value = found[name]
        shown.append("%.6g" % value if value is not None else found[name + "_status"])
    return ("%s, %s" % tuple(shown),
            "%.2f + %.2f s, %d + %d" % (found["lower_seconds"], found["upper_seconds"],
                                        found["lower_steps"], found["upper_steps"]))


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("batch", help="the unionbound-batch program")
    parser.add_argument("--time-limit", type=float, default=10)
    parser.add_argument("--small", action="store_true", help="a few small cases, as a smoke run")
    parser.add_argument("--clp", help="bench's clp_atoms: CLP's dual simplex over every atom "
                        "beside ours, on each file of up to 16 events")
    options = parser.parse_args()
    folder = tempfile.mkdtemp()
    cases = []
    sizes = [10] if options.small else [10, 16, 20, 24, 30, 40, 100]
    for n in sizes:
        for rho in (0.3, 0.6, 0.9):
            for kind in ("equi", "ar1"):
                path = os.path.join(folder, "%s-%d-%g.txt" % (kind, n, rho))
                truth = write_tests(path, n, rho, kind)
                cases.append(("%s %g" % ("equicorrelated" if kind == "equi" else "AR(1)", rho),
                              n, 2, path, truth))
    shapes = [("bridge", 2), ("bridge", 3)] if options.small else [
        ("bridge", 2), ("bridge", 3), ("grid2x4", 3), ("grid3x3", 2), ("grid3x3", 3),
        ("grid3x3", 4), ("grid3x3", 5), ("K5", 2), ("K5", 3), ("grid2x5", 2), ("grid2x5", 3),
        ("grid2x6", 2), ("K6", 2)]
    for shape, m in shapes:
        path = os.path.join(folder, "%s-%d.txt" % (shape, m))
        n, truth = write_network(path, shape, m)
        cases.append(("network " + shape, n, m, path, truth))
    clp_heads = (" CLP lower, upper | CLP time, steps |", "---|---|") if options.clp else ("", "")
    print("| family | n | m | status | time | steps | lower | upper | truth |" + clp_heads[0])
    print("|---|---|---|---|---|---|---|---|---|" + clp_heads[1])
    failed = False
    for name, n, m, path, truth in cases:
        status, seconds, found = run(options.batch, n, m, path, options.time_limit)
        failed = failed or status != 0
        lower = side(found["lower"]) if found else "none"
        upper = side(found["upper"]) if found else "none"
        shown = "" if truth is None else "%.6g" % truth
        clp = ""
        if options.clp:
            clp = " %s | %s |" % clp_columns(run_clp(options.clp, n, m, path,
                                                     options.time_limit))
        print("| %s | %d | %d | %d | %.2f s | %s | %s | %s | %s |%s" %
              (name, n, m, status, seconds, steps(found), lower, upper, shown, clp))
    # The small cases are all answered: the smoke run fails where one is not.
    if options.small and failed:
        raise SystemExit(1)


if __name__ == "__main__":
    main()
