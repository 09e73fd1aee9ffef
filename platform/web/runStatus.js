// The status line and the controls that act on the program follow what the
// program itself tells the page (webPlatform.cpp): the finished picture's
// key wait, a break it has recorded but acts on only after a key, its idle,
// its report and the key that then ends the run. The Break controls are
// enabled while a break would do something, Print Screen while there is a
// screen to save, the keypad while the program takes keys.
'use strict';

(() => {
  const breaks = [...document.querySelectorAll('#break, #keypad [data-key="Break"]')];
  const prints = [...document.querySelectorAll('#printscreen, #keypad [data-key="PrintScreen"]')];
  const keypadKeys = [...document.querySelectorAll('#keypad button[data-key]')];
  // 'off' (no program takes keys), 'running' (prompts, drawing), 'picture'
  // (the finished picture waits for a key), 'breakRecorded' (that wait, with a
  // break to act on after it), 'idle', 'report' (the program waits for the
  // key that ends the run).
  let phase = 'off';
  let paused = false;
  let report = '';
  let screen = false;

  const texts = {
    picture: 'The picture is done: Break, then a key, ends the run. Drag over it to zoom in.',
    breakRecorded: 'Break is noted: a key now shows the report, and one more ends the run.',
    idle: 'The picture is done: Break ends the run. Drag over it to zoom in.',
  };

  function statusText() {
    if (paused && phase !== 'report') return 'Paused: a key goes on.';
    if (phase === 'report') {
      return report === '*Break*' ? 'The run was broken off (*Break*): a key ends it.'
        : 'The program stopped with an error report: a key ends the run.';
    }
    return texts[phase] || '';
  }

  function show(withText = true) {
    if (withText) kalmeronPage.showStatus(statusText());
    const breakWorks = phase !== 'off' && phase !== 'report' && phase !== 'breakRecorded';
    breaks.forEach((button) => { button.disabled = !breakWorks; });
    prints.forEach((button) => { button.disabled = phase === 'off' || !screen; });
    keypadKeys.forEach((button) => {
      if (!breaks.includes(button) && !prints.includes(button)) button.disabled = phase === 'off';
    });
  }

  kalmeronPage.on('started', () => {
    phase = 'running';
    paused = false;
    report = '';
    show(false);  // the page's own words at the start stay (a link's message among them)
  });
  kalmeronPage.on('runState', ({ pictureDone, paused: held }) => {
    paused = held;
    if (pictureDone && phase === 'running') phase = 'picture';
    show();
  });
  kalmeronPage.on('breakRecorded', () => {
    if (phase !== 'picture') return;  // elsewhere the program acts on it at once
    phase = 'breakRecorded';
    show();
  });
  kalmeronPage.on('idle', () => {
    if (phase === 'picture') phase = 'idle';
    if (phase === 'breakRecorded') return;  // the report follows at once
    show();
  });
  kalmeronPage.on('report', ({ report: text }) => { report = text; });
  kalmeronPage.on('returnWait', () => {
    phase = 'report';
    show();
  });
  kalmeronPage.on('screen', ({ shown }) => {
    screen = shown;
    show(false);
  });
  kalmeronPage.on('cannotRun', () => {
    phase = 'off';
    screen = false;
    show(false);
  });
  kalmeronPage.on('ended', () => {
    phase = 'off';
    screen = false;
    show(false);  // the page says the run has ended
  });
  show(false);
})();
