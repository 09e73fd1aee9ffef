// The exploring rules, shared with the window: gestures to new views
// whose edges are the shortest decimals within a quarter of a pixel, the
// readout, and how deep a zoom can go. They are the C++ rules themselves
// (explore/), in a small module of their own (kalmeron-explore.js), loaded
// once with the page. Views are their five entries' texts; places are
// pixels of the 640×480 picture, fractions allowed. Each answer is null
// where the rule gives none (an overflow, a zoom past the singles).
'use strict';

const kalmeronExploreRules = (() => {
  let rules = null;
  const factory = typeof kalmeronExploreModule !== 'undefined' ? kalmeronExploreModule : globalThis.kalmeronExploreModule;
  // A browser without WebAssembly fails here; the page says so on its own.
  const ready = Promise.resolve().then(() => factory()).then((module) => { rules = module; });
  ready.catch(() => {});

  function call(name, types, values) {
    if (!rules) throw new Error('the exploring rules are not loaded yet (await kalmeronExploreRules.ready)');
    const pointer = rules.ccall(name, 'number', types, values);
    if (!pointer) throw new Error(name + ': out of memory');
    const json = rules.UTF8ToString(pointer);
    rules._free(pointer);
    return JSON.parse(json);
  }
  const link = (texts) => texts.join(',');

  return {
    ready,
    // Five texts, or null: the point under (x, y) stays, the steps divided by factor.
    zoom: (texts, x, y, factor) =>
      call('exploreZoom', ['string', 'number', 'number', 'number'], [link(texts), x, y, factor]),
    // The picture follows the pointer by (dx, dy).
    pan: (texts, dx, dy) => call('explorePan', ['string', 'number', 'number'], [link(texts), dx, dy]),
    // The 4:3 box a drag from one place to another outlines: { left, top, width, height }.
    boxOf: (fromX, fromY, toX, toY) =>
      call('exploreBoxOf', ['number', 'number', 'number', 'number'], [fromX, fromY, toX, toY]),
    // The box's part of the picture as the new picture.
    box: (texts, fromX, fromY, toX, toY) =>
      call('exploreBox', ['string', 'number', 'number', 'number', 'number'], [link(texts), fromX, fromY, toX, toY]),
    // { ranges: "across -2 to 4, down -2 to 4", column, row, across, down }: the
    // rates of the pixel under (x, y) where it is on the picture.
    readout: (texts, x, y) => call('exploreReadout', ['string', 'number', 'number'], [link(texts), x, y]),
    // { factor, texts }: the deepest zoom about (x, y) before columns or rows repeat.
    deepest: (texts, x, y) => call('exploreDeepest', ['string', 'number', 'number'], [link(texts), x, y]),
    // Whether neighbouring columns and rows all have different rates.
    distinct: (texts) => {
      if (!rules) throw new Error('the exploring rules are not loaded yet');
      return rules.ccall('exploreDistinct', 'number', ['string'], [link(texts)]) !== 0;
    },
    // The rule itself: the shortest decimal's text within tolerance of target.
    shortest: (target, tolerance) => call('exploreShortest', ['number', 'number'], [target, tolerance]),
  };
})();

if (typeof module !== 'undefined') module.exports = kalmeronExploreRules;
