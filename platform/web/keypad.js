// The on-screen keypad, for devices without a physical keyboard: shown at
// once where the pointer is coarse, or at the first touch; a desktop shows
// and hides it with its button. Each key types what the PC key of its
// label would, by the same road as the physical key (kalmeronPage.typeKey):
// the key events a keyboard would send, modifiers included.
'use strict';

(() => {
  const keypad = document.getElementById('keypad');
  const toggle = document.getElementById('keypadToggle');
  const shift = 1, ctrl = 4;  // the page's modifier bits: left Shift, left Ctrl

  // Each key's events: [code, key, modifier bits held while it goes down and up].
  const withModifier = (modifierCode, modifierKey, bits, code, key) => () => {
    kalmeronPage.typeKey(modifierCode, modifierKey, false, bits);
    kalmeronPage.press(code, key, bits);
    kalmeronPage.typeKey(modifierCode, modifierKey, true, 0);
  };
  const plain = (code, key) => () => kalmeronPage.press(code, key);
  const keys = {
    Minus: plain('Minus', '-'), Period: plain('Period', '.'), Backspace: plain('Backspace', 'Backspace'),
    ArrowLeft: plain('ArrowLeft', 'ArrowLeft'), ArrowRight: plain('ArrowRight', 'ArrowRight'),
    Enter: plain('Enter', 'Enter'), Pause: plain('Pause', 'Pause'), PrintScreen: plain('PrintScreen', 'PrintScreen'),
    Plus: withModifier('ShiftLeft', 'Shift', shift, 'Equal', '+'),
    KeyE: withModifier('ShiftLeft', 'Shift', shift, 'KeyE', 'E'),
    Break: withModifier('ControlLeft', 'Control', ctrl, 'Pause', 'Pause'),
  };
  for (let digit = 0; digit <= 9; ++digit) keys['Digit' + digit] = plain('Digit' + digit, String(digit));

  // The keypad's Break and PrtSc stand in for the bar's, never beside them.
  const barKeys = [document.getElementById('break'), document.getElementById('printscreen')];

  function show(shown) {
    keypad.hidden = !shown;
    toggle.setAttribute('aria-pressed', String(shown));
    barKeys.forEach((button) => { button.hidden = shown; });
  }

  keypad.addEventListener('click', (event) => {
    const button = event.target.closest('button[data-key]');
    if (button) keys[button.dataset.key]();
  });
  toggle.addEventListener('click', () => show(keypad.hidden));
  if (window.matchMedia('(pointer: coarse)').matches) show(true);
  window.addEventListener('touchstart', () => show(true), { once: true, passive: true });
})();
