// Links: an address that carries five numbers (#1,2,4,2,4) types them at
// the prompts for the visitor, visibly and key by key, by the road the
// keyboard takes. Typing stops after a number the prompt will refuse: it
// answers "Redo from start", and the visitor types on. A link that is not
// five entries a prompt can take (their count, a character no key types, a
// line longer than a prompt holds) types nothing: the status line says why.
// After the visitor's own fifth entry the address becomes the link of their
// picture, in place; a link opened from the page (the zoom) is a new
// history entry, so that Back returns to the picture before.
'use strict';

const kalmeronLinks = (() => {
  const pace = 40;  // milliseconds between typed keys: quick, and seen
  const lineCapacity = 255;  // the longest line a prompt takes (editLine.h)
  let run = 0;      // counts the runs started, so that typing stops with its run
  let linkEntries = 0;  // the entries of this run that the link typed and the prompts take

  // The US layout's keys of the printable ASCII characters: [code, shifted].
  const punctuation = {
    ' ': ['Space', false], '`': ['Backquote', false], '~': ['Backquote', true], '-': ['Minus', false],
    '_': ['Minus', true], '=': ['Equal', false], '+': ['Equal', true], '[': ['BracketLeft', false],
    '{': ['BracketLeft', true], ']': ['BracketRight', false], '}': ['BracketRight', true],
    '\\': ['Backslash', false], '|': ['Backslash', true], ';': ['Semicolon', false], ':': ['Semicolon', true],
    "'": ['Quote', false], '"': ['Quote', true], ',': ['Comma', false], '<': ['Comma', true],
    '.': ['Period', false], '>': ['Period', true], '/': ['Slash', false], '?': ['Slash', true],
  };
  const shiftedDigits = ')!@#$%^&*(';

  function keyOf(c) {
    if (c >= '0' && c <= '9') return ['Digit' + c, false];
    if (shiftedDigits.includes(c)) return ['Digit' + shiftedDigits.indexOf(c), true];
    if (/[a-z]/i.test(c)) return ['Key' + c.toUpperCase(), c !== c.toLowerCase()];
    return punctuation[c] || null;
  }

  // A link's texts ({ texts }), what is wrong with it before the program
  // can tell ({ problem }), or null when the address holds no link.
  function linkOf(hash) {
    const body = hash.replace(/^#/, '');
    if (body === '') return null;
    let texts;
    try {
      texts = decodeURIComponent(body).split(',');
    } catch (e) {
      return { problem: 'its address is not valid percent-encoding' };
    }
    const long = texts.findIndex((text) => [...text].length > lineCapacity);
    if (long >= 0) {
      return { problem: `entry ${long + 1} is ${[...texts[long]].length} characters long, and a prompt takes at ` +
        `most ${lineCapacity}` };
    }
    return { texts };
  }

  const quoted = (text) => '"' + ([...text].length > 12 ? [...text].slice(0, 12).join('') + '…' : text) + '"';

  // What is wrong with a link's texts once the program can check them, or ''.
  function problemOf(texts) {
    if (texts.length !== 5) {
      const count = `it has ${texts.length} ${texts.length === 1 ? 'entry' : 'entries'}, not 5`;
      const odd = texts.findIndex((text) => !kalmeronPage.entryAccepted(text));
      return odd < 0 ? count : `${count}, and entry ${odd + 1}, ${quoted(texts[odd])}, is no number`;
    }
    const untypable = texts.findIndex((text) => ![...text].every(keyOf));
    return untypable < 0 ? '' : `entry ${untypable + 1}, ${quoted(texts[untypable])}, has a character no key types`;
  }

  const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

  function typeCharacter(c) {
    const [code, shifted] = keyOf(c);
    if (shifted) kalmeronPage.typeKey('ShiftLeft', 'Shift', false, 1);
    kalmeronPage.press(code, c, shifted ? 1 : 0);
    if (shifted) kalmeronPage.typeKey('ShiftLeft', 'Shift', true, 0);
  }

  async function type(texts, ofRun) {
    for (const text of texts) {
      const accepted = kalmeronPage.entryAccepted(text);
      for (const c of text) {
        if (run !== ofRun || !kalmeronPage.ready()) return;
        typeCharacter(c);
        await sleep(pace);
      }
      if (run !== ofRun || !kalmeronPage.ready()) return;
      if (accepted) linkEntries += 1;  // before the Enter, which the entry's note follows
      kalmeronPage.press('Enter', 'Enter');
      await sleep(pace);
      if (!accepted) return;  // "Redo from start": the rest is the visitor's
    }
  }

  // A new run that types a link's texts, or says why it types nothing.
  function startLink(link) {
    if (!link) {
      kalmeronPage.start();
      return;
    }
    kalmeronPage.start(() => {
      const problem = link.problem || problemOf(link.texts);
      if (problem) kalmeronPage.showStatus(`This link types nothing: ${problem}.`);
      else type(link.texts, run);
    });
  }

  // Opens a link from the page: a history entry of its own, then its run.
  function open(texts) {
    history.pushState(null, '', '#' + texts.join(','));
    startLink({ texts });
  }

  kalmeronPage.on('started', () => {
    run += 1;
    linkEntries = 0;
  });
  kalmeronPage.on('entry', ({ entries }) => {
    if (entries.length !== 5 || linkEntries === 5) return;
    history.replaceState(null, '', '#' + entries.map(kalmeronPlane.entryText).join(','));
  });
  kalmeronPage.on('loaded', () => startLink(linkOf(location.hash)));
  // A link followed on the page (Try 1, 2, 4, 2, 4), typed into the address, or reached by Back and Forward.
  window.addEventListener('hashchange', () => startLink(linkOf(location.hash)));
  // The page's own example, followed again where the address holds it already.
  document.getElementById('tryLink').addEventListener('click', (event) => {
    if (event.currentTarget.hash !== location.hash) return;
    event.preventDefault();
    startLink(linkOf(location.hash));
  });

  return { open, linkOf };
})();
