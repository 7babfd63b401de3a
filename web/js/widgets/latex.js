import { typeset } from '../latex.js';
import { cssColor, px } from '../style.js';
import { Widget } from '../widget.js';
import { ALIGN } from './label.js';

// A typeset formula. With `scrollable` a formula wider than its view scrolls
// sideways and shows shades at the edges that have more to see; with
// `report` its typeset size goes to the server whenever it changes.
export class LatexWidget extends Widget {
  constructor(tree, id, kind) {
    super(tree, id, kind);
    this.viewport = document.createElement('div');
    this.viewport.className = 'latex-viewport';
    this.content = document.createElement('div');
    this.content.className = 'latex-content';
    this.viewport.append(this.content);
    this.el.append(this.viewport);
    this.reported = null;
    this.observer = null;
    this.viewport.addEventListener('scroll', () => this.updateShades(), { passive: true });
  }

  update(changed) {
    super.update(changed);
    const { p, el, content } = this;
    if (changed.has('latex')) {
      content.classList.remove('latex-source');
      typeset(content, p.latex);
    }
    if (changed.has('color')) el.style.color = cssColor(p.color) ?? '';
    if (changed.has('size')) content.style.fontSize = typeof p.size === 'number' ? px(p.size) : '';
    if (changed.has('align')) el.style.textAlign = ALIGN[p.align] ?? '';
    if (changed.has('insets')) {
      const insets = p.insets ?? {};
      content.style.padding = [insets.t, insets.r, insets.b, insets.l].map((v) => px(v) || '0').join(' ');
    }
    if (changed.has('scrollable')) el.classList.toggle('scrollable', p.scrollable === true);
    this.tree.afterBatch(this);
  }

  settle() {
    if (!this.observer && typeof ResizeObserver !== 'undefined') {
      this.observer = new ResizeObserver(() => {
        this.updateShades();
        this.report();
      });
      this.observer.observe(this.content);
      this.observer.observe(this.viewport);
    }
    this.updateShades();
    this.report();
    // Metrics change once KaTeX's fonts have arrived.
    document.fonts?.ready.then(() => {
      if (!this.disposed) this.report();
    });
  }

  updateShades() {
    const { viewport, el } = this;
    const scrollable = this.p.scrollable === true;
    const overflow = scrollable && viewport.scrollWidth - viewport.clientWidth > 1;
    el.classList.toggle('more-left', overflow && viewport.scrollLeft > 1);
    el.classList.toggle('more-right', overflow && viewport.scrollLeft < viewport.scrollWidth - viewport.clientWidth - 1);
  }

  report() {
    // A hidden formula has no size worth telling.
    if (this.p.report !== true || this.disposed || this.content.getClientRects().length === 0) return;
    const w = Math.ceil(this.content.offsetWidth);
    const h = Math.ceil(this.content.offsetHeight);
    if (this.reported && this.reported.w === w && this.reported.h === h) return;
    this.reported = { w, h };
    this.send('size', { w, h });
  }

  destroy() {
    this.observer?.disconnect();
  }
}
