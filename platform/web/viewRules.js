// The explorer's rules on the page: a box on the picture to a new view's
// five numbers (the shortest decimals within a quarter of a new pixel), the
// rates under a pixel and the view's ranges as people say them.
'use strict';

const kalmeronExploreRules = (() => {
  const { planeOf, columnRate, rowRate, entryText, readBack } = kalmeronPlane;

  // The shortest decimal within `tolerance` of `target`.
  function shortest(target, tolerance) {
    for (let digits = 1; digits <= 17; ++digits) {
      const text = target.toPrecision(digits);
      if (Math.abs(Number(text) - target) <= tolerance) return entryText(readBack(text));
    }
    return entryText(Math.fround(target));
  }

  function viewOfBox(texts, { left, top, right, bottom }) {
    const plane = planeOf(texts.map(readBack));
    const xLeft = plane.xMin + left * plane.xStep, xRight = plane.xMin + right * plane.xStep;
    const yTop = plane.yMin + top * plane.yStep, yBottom = plane.yMin + bottom * plane.yStep;
    const xQuarter = Math.abs(xRight - xLeft) / 640 / 4, yQuarter = Math.abs(yBottom - yTop) / 480 / 4;
    const next = [texts[0], shortest(-xLeft, xQuarter), shortest(xRight, xQuarter), shortest(-yTop, yQuarter),
      shortest(yBottom, yQuarter)];
    const step = planeOf(next.map(readBack));
    if (step.xStep === 0 || step.yStep === 0 || !Number.isFinite(step.xStep) || !Number.isFinite(step.yStep)) {
      return { why: 'no finer view: the numbers cannot tell its columns apart' };
    }
    return { texts: next };
  }

  function ratesAt(texts, column, row) {
    const plane = planeOf(texts.map(readBack));
    return [entryText(rowRate(plane, row)), entryText(columnRate(plane, column))];
  }

  const negated = (text) => entryText(-readBack(text));
  function rangesText(texts) {
    return `across ${negated(texts[1])} to ${texts[2]}, down ${negated(texts[3])} to ${texts[4]}`;
  }

  return { viewOfBox, ratesAt, rangesText };
})();
