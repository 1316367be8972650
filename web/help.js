// The help beside a result, in either view: a copy of the page's help panel (the template the
// build makes from the help lines) under the verdict, in one block that is an alert for the
// serious verdict, and brought into sight with the verdict's first line and the call button.
'use strict';

// eslint-disable-next-line no-unused-vars
const ResultHelp = {
  // A block for `verdict` (PageBridge.verdict): `shown`, the verdict as the view shows it (or
  // nothing), then the panel.
  block(verdict, ...shown) {
    const block = document.createElement('div');
    block.className = 'result';
    if (verdict === PageBridge.verdict.seriousStatement) {
      block.classList.add('alarm');
      block.setAttribute('role', 'alert');
      // Announced once, as a whole: as a live region Chromium would have a screen reader speak
      // each of its parts again, in no order.
      block.setAttribute('aria-live', 'off');
    }
    const panel = document.getElementById('help-panel').content.firstElementChild.cloneNode(true);
    block.append(...shown, panel);
    return block;
  },

  // Scrolls the window so that the block's top (the verdict's first line) and its call button
  // are in sight: the block's top at the viewport's top where both do not fit as they stand.
  bringIntoSight(block) {
    const call = block.querySelector('.help-call');
    const top = block.getBoundingClientRect().top;
    const bottom = (call ?? block).getBoundingClientRect().bottom;
    if (top >= 0 && bottom <= window.innerHeight) return;
    block.scrollIntoView({ block: 'start' });
  },
};
