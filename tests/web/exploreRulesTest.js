// The page's wrapper of the exploring rules in node: what it adds to the
// rules the model test checks (tests/explore/): the readout, the box a drag
// outlines, the deepest zoom, and null for what is no view.
// Usage: node exploreRulesTest.js WEBDIR
'use strict';
const assert = require('assert');
const fs = require('fs');
const path = require('path');

const web = path.resolve(process.argv[2]);
const factory = require(path.join(web, 'kalmeron-explore.js'));
globalThis.kalmeronExploreModule = (options) =>
  factory({ ...options, wasmBinary: fs.readFileSync(path.join(web, 'kalmeron-explore.wasm')) });
const rules = require(path.join(web, 'exploreRules.js'));

const first = ['1', '2', '4', '2', '4'];
rules.ready.then(() => {
  assert.deepStrictEqual(rules.readout(first, 0.5, 479.5),
    { ranges: 'across -2 to 4, down -2 to 4', column: 0, row: 479, across: '-2', down: '3.9875002' });
  assert.deepStrictEqual(rules.readout(first, 640, 0), { ranges: 'across -2 to 4, down -2 to 4' });
  assert.deepStrictEqual(rules.boxOf(100, 100, 99, 70), { left: 60, top: 70, width: 40, height: 30 });
  assert.strictEqual(rules.boxOf(5, 5, 5, 5), null);
  assert.deepStrictEqual(rules.box(first, 160, 120, 480, 360), ['1', '0.5', '2.5', '0.5', '2.5']);
  assert.deepStrictEqual(rules.zoom(['1.0', '2', '4', '2', '4'], 320, 240, 2), ['1.0', '0.5', '2.5', '0.5', '2.5']);
  const deepest = rules.deepest(first, 320, 240);
  assert.ok(deepest.factor > 1e3 && deepest.factor < 1e6, deepest.factor);
  assert.ok(rules.distinct(deepest.texts));
  assert.strictEqual(rules.zoom(deepest.texts, 320, 240, 1.1), null);
  assert.strictEqual(rules.distinct(['1', '-1', '1.0000001', '2', '4']), false);
  // Not a view: a text the prompts refuse, or too few of them.
  assert.strictEqual(rules.zoom(['1', 'two', '4', '2', '4'], 0, 0, 2), null);
  assert.strictEqual(rules.pan(['1', '2', '4'], 0, 0), null);
  assert.strictEqual(rules.readout(['1', '2', '4', '2', '4,5'], 0, 0), null);
  assert.strictEqual(rules.shortest(0.7999999523162842, 0.00234375), '0.8');
  console.log('the page\'s exploring rules: readout, box, deepest zoom and refusals as the rules give them');
});
