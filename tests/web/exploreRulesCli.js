// The page's exploring rules (exploreRules.js over kalmeron-explore.js) in
// node, speaking the line protocol of tests/tools/exploreRulesCheck.cpp, so
// that the same model in Python checks the page's rules too.
// Usage: node exploreRulesCli.js WEBDIR < lines
'use strict';
const fs = require('fs');
const path = require('path');
const readline = require('readline');

const web = path.resolve(process.argv[2]);
// The module's bytes given to it: node's fetch takes no file path.
const factory = require(path.join(web, 'kalmeron-explore.js'));
globalThis.kalmeronExploreModule = (options) =>
  factory({ ...options, wasmBinary: fs.readFileSync(path.join(web, 'kalmeron-explore.wasm')) });
const rules = require(path.join(web, 'exploreRules.js'));

rules.ready.then(async () => {
  const out = [];
  for await (const line of readline.createInterface({ input: process.stdin })) {
    const words = line.split(' ');
    const numbers = (from) => words.slice(from).map(Number);
    let answer;
    if (words[0] === 'shortest') {
      answer = rules.shortest(...numbers(1));
    } else {
      const texts = words.slice(1, 6);
      answer = words[0] === 'zoom' ? rules.zoom(texts, ...numbers(6))
        : words[0] === 'pan' ? rules.pan(texts, ...numbers(6)) : rules.box(texts, ...numbers(6));
      if (answer) answer = answer.join(' ');
    }
    out.push(answer === null ? 'none' : answer);
  }
  process.stdout.write(out.map((line) => line + '\n').join(''));
});
