// The program's plane, computed as the program computes it:
// every operation rounded to a 64-bit significand (to nearest, ties to even),
// every store to a single. Values are exact binary fractions in BigInts:
// { negative, m, e } is (-1)^negative * m * 2^e. And the shortest text of a
// single that an entry reads back as that single.
'use strict';

const kalmeronPlane = (() => {
  const extendedBits = 64, singleBits = 24, singleLeastExponent = -149;

  function bitLength(n) { return n === 0n ? 0 : n.toString(2).length; }

  // The exact value of a finite number (a single is a double too).
  function exactOf(x) {
    const view = new DataView(new ArrayBuffer(8));
    view.setFloat64(0, x);
    const bits = view.getBigUint64(0);
    const negative = (bits >> 63n) === 1n;
    const biased = Number((bits >> 52n) & 0x7FFn);
    const fraction = bits & 0xFFFFFFFFFFFFFn;
    if (biased === 0) return { negative, m: fraction, e: -1074 };
    return { negative, m: fraction | (1n << 52n), e: biased - 1075 };
  }

  function numberOf(v) { return v.m === 0n ? (v.negative ? -0 : 0) : (v.negative ? -1 : 1) * Number(v.m) * 2 ** v.e; }

  // (-1)^negative * numerator / denominator * 2^e, rounded to `bits`
  // significant bits, to nearest with ties to even, its last bit worth no
  // less than 2^least.
  function round(negative, numerator, denominator, e, bits, least) {
    if (numerator === 0n) return { negative, m: 0n, e: 0 };
    // A shift that leaves the quotient `bits` bits long, or one more.
    let shift = bits - (bitLength(numerator) - bitLength(denominator));
    if (e - shift < least) shift = e - least;
    const scaled = shift >= 0 ? [numerator << BigInt(shift), denominator] : [numerator, denominator << BigInt(-shift)];
    let q = scaled[0] / scaled[1];
    let remainder = scaled[0] % scaled[1];
    if (bitLength(q) > bits && e - shift + 1 >= least) {
      // One bit too many: halve, keeping what falls off in the remainder.
      remainder += (q & 1n) * scaled[1];
      q >>= 1n;
      scaled[1] <<= 1n;
      shift -= 1;
    }
    const twice = 2n * remainder;
    if (twice > scaled[1] || (twice === scaled[1] && (q & 1n) === 1n)) q += 1n;
    return { negative, m: q, e: e - shift };
  }

  const toExtended = (v) => round(v.negative, v.m, 1n, v.e, extendedBits, -Infinity);
  const toSingle = (v) => round(v.negative, v.m, 1n, v.e, singleBits, singleLeastExponent);

  // a + b, exact; an exact zero is +0 unless both are -0 (round to nearest).
  function add(a, b) {
    const e = Math.min(a.e, b.e);
    const signed = (v) => (v.negative ? -v.m : v.m) << BigInt(v.e - e);
    const sum = signed(a) + signed(b);
    if (sum === 0n) return { negative: a.negative && b.negative && a.m === 0n && b.m === 0n, m: 0n, e: 0 };
    return { negative: sum < 0n, m: sum < 0n ? -sum : sum, e };
  }

  const negate = (v) => ({ ...v, negative: !v.negative });

  // The single a store gives, as a number; Infinity where the program
  // would stop with "Overflow".
  function stored(v) {
    const single = toSingle(v);
    return bitLength(single.m) + single.e > 128 ? (single.negative ? -Infinity : Infinity) : numberOf(single);
  }

  // (high - low) / divisor, as the plane's steps are derived.
  function planeStep(high, low, divisor) {
    const difference = toExtended(add(exactOf(high), negate(exactOf(low))));
    return stored(round(difference.negative, difference.m, BigInt(divisor), difference.e, extendedBits, -Infinity));
  }

  // index * step + base, as each row's and column's rate is set.
  function rateAt(index, step, base) {
    const s = exactOf(step);
    const product = { negative: s.negative !== (index < 0), m: s.m * BigInt(Math.abs(index)), e: s.e };
    return stored(toExtended(add(product, exactOf(base))));
  }

  // The plane of five entries, as the program derives it.
  function planeOf([firstStep, x1, x2, y1, y2]) {
    const xMin = -x1, yMin = -y1;
    return { firstStep, xMin, yMin, xStep: planeStep(x2, xMin, 640), yStep: planeStep(y2, yMin, 480) };
  }

  const columnRate = (plane, column) => rateAt(column, plane.xStep, plane.xMin);
  const rowRate = (plane, row) => rateAt(row, plane.yStep, plane.yMin);

  // An entry reads a decimal number as the nearest double, then the
  // nearest single.
  function readBack(text) { return Math.fround(Number(text)); }

  // The shortest text that an entry reads back as the single `x`.
  function entryText(x) {
    if (x === 0) return Object.is(x, -0) ? '-0' : '0';
    for (let digits = 1; digits <= 9; ++digits) {
      const [mantissa, exponentText] = x.toExponential(digits - 1).split('e');
      const exponent = Number(exponentText);
      const candidates = [mantissa.replace(/\.?0+$/, '') + (exponent ? 'E' + exponent : '')];
      if (exponent >= -6 && exponent < 21) candidates.push(String(Number(x.toPrecision(digits))));
      const shortest = candidates.sort((a, b) => a.length - b.length)[0];
      if (Object.is(readBack(shortest), x)) return shortest;
    }
    return String(x);  // never reached: nine digits always read back
  }

  return { planeStep, rateAt, planeOf, columnRate, rowRate, entryText, readBack };
})();
