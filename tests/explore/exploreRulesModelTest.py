"""The exploring rules (explore/) against their independent model
(shortestDecimal.py) on many random cases: the shortest decimal near a
target, over every magnitude of the singles, subnormals and the largest
among them, tolerances down to below the singles' own steps, and exact
ties; and zooms, drags and boxes from views reached by earlier gestures.
The rules answer through a line protocol (tests/tools/exploreRulesCheck.cpp
natively, tests/web/exploreRulesCli.js for the page's module in node).
Usage: python3 exploreRulesModelTest.py COMMAND [ARGUMENT...]"""
import math
import random
import subprocess
import sys
from fractions import Fraction

import shortestDecimal as model


def shortestCases(rng):
    cases = []
    for _ in range(2500):
        target = rng.choice((-1, 1)) * rng.uniform(1, 10) * 10.0 ** rng.uniform(-46, 38.6)
        # Tolerances from wider than the target to far below a single's step.
        tolerance = abs(target) * 10.0 ** rng.uniform(-12, 0.5)
        cases.append((target, tolerance))
    for _ in range(300):
        # Exact ties: halfway between two decimals of n digits.
        n, k = rng.randint(1, 6), rng.randint(-6, 6)
        m = rng.randrange(10 ** (n - 1), 10 ** n)
        target = (m + 0.5) * 10.0 ** k if k >= 0 else (m + 0.5) / 10.0 ** -k
        cases.append((rng.choice((-1, 1)) * target, 10.0 ** k * rng.uniform(0.5, 0.9)))
    for _ in range(300):
        # Subnormal singles and the edges of the singles' range.
        target = rng.choice((-1, 1)) * rng.choice((rng.uniform(0, 1.2e-38), rng.uniform(3.3e38, 3.41e38)))
        cases.append((target, abs(target) * 10.0 ** rng.uniform(-10, -1) + rng.choice((0, 1e-45))))
    return cases


def gestureCases(rng):
    views = [['1', '2', '4', '2', '4'], ['1.5', '-3.4', '3.8', '-2', '3'], ['1', '-4', '2', '2', '4']]
    cases = []
    while len(cases) < 240:
        texts = rng.choice(views)
        kind = rng.choice(('zoom', 'zoom', 'pan', 'box'))
        if kind == 'zoom':
            factor = rng.choice((2.0, 0.5, 2.0 ** rng.uniform(-3, 12), 2.0 ** rng.uniform(12, 26)))
            arguments = (rng.uniform(0, 640), rng.uniform(0, 480), factor)
            result = model.zoom(texts, *arguments)
        elif kind == 'pan':
            arguments = (rng.uniform(-700, 700), rng.uniform(-500, 500))
            result = model.pan(texts, *arguments)
        else:
            arguments = (rng.uniform(0, 640), rng.uniform(0, 480), rng.uniform(0, 640), rng.uniform(0, 480))
            result = model.zoomToBox(texts, model.boxOf(*arguments))
        cases.append((kind, texts, arguments, result))
        if result and len(views) < 60:
            views.append(result)
    return cases


def narrowerThanSingles(target, tolerance):
    nearest = model.single(target)
    return nearest is not None and not math.isinf(nearest) and abs(Fraction(nearest) - Fraction(target)) > Fraction(tolerance)


def main():
    check = sys.argv[1:]
    rng = random.Random(28)
    shortest = shortestCases(rng)
    gestures = gestureCases(rng)
    lines = ['shortest %r %r' % (target, tolerance) for target, tolerance in shortest]
    lines += ['%s %s %s' % (kind, ' '.join(texts), ' '.join(repr(float(a)) for a in arguments))
              for kind, texts, arguments, _ in gestures]
    output = subprocess.run(check, input='\n'.join(lines) + '\n', capture_output=True, text=True, check=True)
    answers = output.stdout.splitlines()
    assert len(answers) == len(lines), 'the rules answered %d of %d lines' % (len(answers), len(lines))
    failures = 0
    for (target, tolerance), answer in zip(shortest, answers):
        expected = model.shortestDecimal(target, tolerance)
        want = expected[0] if expected else 'none'
        if answer != want:
            failures += 1
            print('shortest %r within %r: the rules %s, the model %s' % (target, tolerance, answer, want))
    for (kind, texts, arguments, result), answer in zip(gestures, answers[len(shortest):]):
        want = ' '.join(result) if result else 'none'
        if answer != want:
            failures += 1
            print('%s %s %r: the rules %s, the model %s' % (kind, ' '.join(texts), arguments, answer, want))
    refused = sum(1 for case in gestures if not case[3])
    fallbacks = sum(1 for target, tolerance in shortest if narrowerThanSingles(target, tolerance))
    print('%d shortest decimals (%d narrower than the singles), %d gestures (%d refused), %d differ'
          % (len(shortest), fallbacks, len(gestures), refused, failures))
    sys.exit(1 if failures else 0)


if __name__ == '__main__':
    main()
