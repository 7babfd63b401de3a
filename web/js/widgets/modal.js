import { reducedMotion } from '../style.js';
import { Widget } from '../widget.js';

const STYLES = ['formSheet', 'overFullScreen', 'overCurrentContext'];
const TRANSITIONS = ['coverVertical', 'crossDissolve'];

// A presented screen. The entering transition is a CSS animation that runs
// when the element is inserted; the leaving one runs here before the element
// goes.
export class ModalWidget extends Widget {
  constructor(tree, id, kind) {
    super(tree, id, kind);
    this.sheet = document.createElement('div');
    this.sheet.className = 'modal-sheet';
    this.el.append(this.sheet);
    this.el.setAttribute('role', 'dialog');
    this.el.setAttribute('aria-modal', 'true');
    this.set({ style: 'formSheet', transition: 'coverVertical' });
  }

  get container() {
    return this.sheet;
  }

  update(changed) {
    super.update(changed);
    const { p, el } = this;
    if (changed.has('style')) {
      const style = STYLES.includes(p.style) ? p.style : 'formSheet';
      for (const name of STYLES) el.classList.toggle(`style-${name}`, name === style);
    }
    if (changed.has('transition')) {
      const transition = TRANSITIONS.includes(p.transition) ? p.transition : 'coverVertical';
      for (const name of TRANSITIONS) el.classList.toggle(`transition-${name}`, name === transition);
    }
  }

  leave() {
    leaveWith(this.el, [
      { target: this.el, frames: [{ backgroundColor: getComputedStyle(this.el).backgroundColor }, { backgroundColor: 'transparent' }] },
      {
        target: this.sheet,
        frames: this.el.classList.contains('transition-crossDissolve')
          ? [{ opacity: 1 }, { opacity: 0 }]
          : [{ transform: 'translateY(0)' }, { transform: 'translateY(100vh)' }],
      },
    ]);
  }
}

// Plays the leaving animations, then removes the element. Nothing in it
// takes taps meanwhile.
export function leaveWith(el, animations) {
  if (reducedMotion() || typeof el.animate !== 'function' || !el.isConnected) {
    el.remove();
    return;
  }
  el.classList.add('leaving');
  const running = animations.map(({ target, frames }) =>
    target.animate(frames, { duration: 250, easing: 'ease-in', fill: 'forwards' }).finished,
  );
  Promise.allSettled(running).then(() => el.remove());
}
