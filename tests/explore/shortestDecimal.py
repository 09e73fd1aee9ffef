"""An independent model of the exploring rules, in exact rationals: the
shortest decimal near an edge a gesture asks for, the plane the program
derives from five entries, and the gestures' edges. The page's tests and
the native ones check the C++ rules against it.

Reading an entry: the decimal to the nearest binary64, then to the nearest
binary32 (struct's 'f'), as the prompts read it. The plane: every operation
rounded to a 64-bit significand, to nearest with ties to even, then stored
to a single."""
import decimal
import math
import struct
from fractions import Fraction

MOST_DIGITS = 9
FLOAT_MAX = Fraction(struct.unpack('<f', b'\xff\xff\x7f\x7f')[0])


def single(x):
    """The nearest binary32 to the float x, or None where it overflows."""
    try:
        return struct.unpack('<f', struct.pack('<f', x))[0]
    except OverflowError:
        return None


def readBack(text):
    """What the prompts read from the text: a single, or None (overflow)."""
    value = single(float(text))
    return None if value is None or math.isinf(value) else value


def decimalText(negative, digits, exponent):
    """digits (no leading or trailing zeros) times ten to the power of the
    first digit's place: plain from 1e-6 to below 1e9, else 1.5e-7."""
    sign = '-' if negative else ''
    if exponent < -6 or exponent >= 9:
        mantissa = digits[0] + ('.' + digits[1:] if len(digits) > 1 else '')
        return sign + mantissa + 'e' + str(exponent)
    if exponent < 0:
        return sign + '0.' + '0' * (-exponent - 1) + digits
    if len(digits) <= exponent + 1:
        return sign + digits + '0' * (exponent + 1 - len(digits))
    return sign + digits[:exponent + 1] + '.' + digits[exponent + 1:]


def textOfDecimal(d):
    """A nonzero decimal.Decimal as the rule writes it."""
    sign, digits, exponent = d.normalize().as_tuple()
    digits = ''.join(map(str, digits))
    return decimalText(sign == 1, digits, exponent + len(digits) - 1)


def firstDigitPlace(x):
    """e with 10^e <= x < 10^(e+1), for a positive Fraction."""
    e = len(str(x.numerator)) - len(str(x.denominator))
    while Fraction(10) ** e > x:
        e -= 1
    while Fraction(10) ** (e + 1) <= x:
        e += 1
    return e


def roundedToDigits(x, n):
    """The positive Fraction x to n significant digits, ties to even."""
    with decimal.localcontext() as context:
        context.prec = n
        context.rounding = decimal.ROUND_HALF_EVEN
        # Enough digits of x that the rounding is exact: the quotient's
        # remainder decides ties, so divide exactly in integers.
        e = firstDigitPlace(x)
        k = e - n + 1
        scaled = x / Fraction(10) ** k
        m, remainder = divmod(scaled.numerator, scaled.denominator)
        twice = 2 * remainder
        if twice > scaled.denominator or (twice == scaled.denominator and m % 2 == 1):
            m += 1
        return decimal.Decimal(m).scaleb(k)


def shortestPositive(t, low, high):
    """The rule for 0 < low <= t <= high, Fractions: a decimal.Decimal, or None."""
    for n in range(1, MOST_DIGITS + 1):
        found = []
        for e in range(firstDigitPlace(low), firstDigitPlace(high) + 1):
            k = e - n + 1
            unit = Fraction(10) ** k
            a = max(math.ceil(low / unit), 10 ** (n - 1))
            b = min(math.floor(high / unit), 10 ** n - 1)
            if a > b:
                continue
            middle = min(max(math.floor(t / unit), a - 1), b)
            # The nearest on each side that reads back inside.
            for start, step in ((middle, -1), (middle + 1, 1)):
                m = start
                while a <= m <= b:
                    if n == 1 or m % 10 != 0:
                        d = decimal.Decimal(m).scaleb(k)
                        value = readBack(str(d))
                        if value is not None and low <= Fraction(value) <= high:
                            found.append(d)
                            break
                    m += step
        if found:
            distance = lambda d: abs(Fraction(d) - t)
            nearest = min(distance(d) for d in found)
            best = [d for d in found if distance(d) == nearest]
            if len(best) == 1:
                return best[0]
            # An exact tie: as rounding the target to n digits goes.
            rounded = roundedToDigits(t, n)
            assert any(d == rounded for d in best), (t, best, rounded)
            return rounded
    return None


def shortestDecimal(target, tolerance):
    """(text, single) for float target and tolerance, or None."""
    if not (math.isfinite(target) and math.isfinite(tolerance)) or tolerance < 0:
        return None
    t, q = Fraction(target), Fraction(tolerance)
    low, high = t - q, t + q
    if low <= 0 <= high:
        return '0', 0.0
    negative = t < 0
    if negative:
        t, low, high = -t, -high, -low
    nearest = single(float(t))
    if nearest is None or math.isinf(nearest):
        return None
    d = shortestPositive(t, low, high) if low <= Fraction(nearest) <= high else None
    if d is not None:
        text = textOfDecimal(d)
    elif nearest == 0:
        return '0', 0.0
    else:
        # The shortest that reads as the nearest single.
        text = next(textOfDecimal(roundedToDigits(Fraction(nearest), n)) for n in range(1, 18)
                    if readBack(textOfDecimal(roundedToDigits(Fraction(nearest), n))) == nearest)
    value = readBack(text)
    return ('-' + text, -value) if negative else (text, value)


# The plane, as the program derives it.

def rounded(x, bits, least=None):
    """The Fraction x to `bits` significant bits, ties to even, its last bit
    worth at least 2^least."""
    if x == 0:
        return Fraction(0)
    sign = -1 if x < 0 else 1
    x = abs(x)
    e = x.numerator.bit_length() - x.denominator.bit_length()
    while Fraction(2) ** e > x:
        e -= 1
    while Fraction(2) ** (e + 1) <= x:
        e += 1
    place = e - bits + 1
    if least is not None:
        place = max(place, least)
    scaled = x / Fraction(2) ** place
    m, remainder = divmod(scaled.numerator, scaled.denominator)
    twice = 2 * remainder
    if twice > scaled.denominator or (twice == scaled.denominator and m % 2 == 1):
        m += 1
    return sign * m * Fraction(2) ** place


def stored(x):
    """The extended value x stored to a single, or None (overflow)."""
    s = rounded(x, 24, -149)
    return None if abs(s) > FLOAT_MAX else float(s)


def planeStep(high, low, divisor):
    return stored(rounded(rounded(Fraction(high) - Fraction(low), 64) / divisor, 64))


def rateAt(index, step, base):
    return stored(rounded(index * Fraction(step) + Fraction(base), 64))


def planeOf(values):
    """(xMin, xStep, yMin, yStep) of the five singles, or None."""
    xMin, yMin = -values[1], -values[3]
    xStep, yStep = planeStep(values[2], xMin, 640), planeStep(values[4], yMin, 480)
    if xStep is None or yStep is None or rateAt(640, xStep, xMin) is None or rateAt(480, yStep, yMin) is None:
        return None
    return xMin, xStep, yMin, yStep


def neighboursDistinct(plane):
    xMin, xStep, yMin, yStep = plane
    columns = [rateAt(c, xStep, xMin) for c in range(641)]
    rows = [rateAt(r, yStep, yMin) for r in range(481)]
    return all(a != b for a, b in zip(columns, columns[1:])) and all(a != b for a, b in zip(rows, rows[1:]))


# The gestures: where they put the edges, in binary64, then the rule.

def viewNear(texts, targets):
    """The five texts for the targets (xMin, xStep, yMin, yStep), or None."""
    xMin, xStep, yMin, yStep = targets
    xq, yq = abs(xStep) / 4, abs(yStep) / 4
    edges = [shortestDecimal(-xMin, xq), shortestDecimal(xMin + 640 * xStep, xq),
             shortestDecimal(-yMin, yq), shortestDecimal(yMin + 480 * yStep, yq)]
    if None in edges:
        return None
    new = [texts[0]] + [text for text, _ in edges]
    return new if planeOf(valuesOf(new)) else None


def valuesOf(texts):
    return [readBack(text) for text in texts]


def zoomTargets(texts, x, y, factor):
    plane = planeOf(valuesOf(texts))
    if plane is None or not (math.isfinite(factor) and factor > 0):
        return None
    xMin, xStep, yMin, yStep = plane
    xAt, yAt = xMin + x * xStep, yMin + y * yStep
    xStep, yStep = xStep / factor, yStep / factor
    return xAt - x * xStep, xStep, yAt - y * yStep, yStep


def zoom(texts, x, y, factor):
    targets = zoomTargets(texts, x, y, factor)
    new = targets and viewNear(texts, targets)
    if new and factor > 1 and not neighboursDistinct(planeOf(valuesOf(new))):
        return None
    return new


def pan(texts, dx, dy):
    plane = planeOf(valuesOf(texts))
    if plane is None:
        return None
    xMin, xStep, yMin, yStep = plane
    return viewNear(texts, (xMin - dx * xStep, xStep, yMin - dy * yStep, yStep))


def boxOf(fromX, fromY, toX, toY):
    dx, dy = toX - fromX, toY - fromY
    k = max(abs(dx) / 4, abs(dy) / 3)
    if not k > 0:
        return None
    width, height = 4 * k, 3 * k
    return (fromX - width if dx < 0 else fromX), (fromY - height if dy < 0 else fromY), width, height


def zoomToBox(texts, box):
    plane = planeOf(valuesOf(texts))
    if plane is None or box is None:
        return None
    left, top, width, height = box
    xMin, xStep, yMin, yStep = plane
    new = viewNear(texts, (xMin + left * xStep, xStep * (width / 640), yMin + top * yStep, yStep * (height / 480)))
    if new and width < 640 and not neighboursDistinct(planeOf(valuesOf(new))):
        return None
    return new
