// The gallery: views to start from, each a thumbnail and its link. Following
// one opens it as a link from the page does: a history entry of its own, and
// a new run that types its five numbers.
'use strict';

(() => {
  for (const link of document.querySelectorAll('#gallery a')) {
    link.addEventListener('click', (event) => {
      const texts = kalmeronLinks.textsOf(link.hash);
      if (!texts || event.button !== 0 || event.ctrlKey || event.metaKey || event.shiftKey || event.altKey) return;
      event.preventDefault();  // a new tab or window opens the link as the browser would
      kalmeronLinks.open(texts);
    });
  }
})();
