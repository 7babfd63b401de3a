import { cssColor } from '../style.js';
import { Widget, placeInOrder } from '../widget.js';

// A strip of one button per page with an indicator bar under the selected
// one, and the pages, which slide sideways to the selected page. Children go
// by their `slot` ("strip", "pages"), else in that order. The buttons report
// their own taps; the server answers with `selected`.
export class TabsWidget extends Widget {
  constructor(tree, id, kind) {
    super(tree, id, kind);
    this.strip = document.createElement('div');
    this.strip.className = 'tabs-strip';
    this.indicator = document.createElement('span');
    this.indicator.className = 'tabs-indicator';
    this.indicator.setAttribute('aria-hidden', 'true');
    this.pages = document.createElement('div');
    this.pages.className = 'tabs-pages';
    this.el.append(this.strip, this.pages);
    this.resizeObserver = null;
    this.mutationObserver = null;
  }

  // The strip and the pages views.
  parts() {
    const bySlot = (slot) => this.children.find((child) => child.p.slot === slot);
    return [bySlot('strip') ?? this.children[0], bySlot('pages') ?? this.children[1]];
  }

  placeChildren() {
    const [strip, pages] = this.parts();
    placeInOrder(this.strip, [strip?.el, this.indicator].filter(Boolean));
    placeInOrder(this.pages, pages ? [pages.el] : []);
    pages?.el.classList.add('tabs-track');
    this.observeParts();
    this.tree.afterBatch(this);
  }

  update(changed) {
    super.update(changed);
    const { p, el } = this;
    if (changed.has('selected')) this.tree.afterBatch(this);
    if (changed.has('indicator')) this.indicator.style.backgroundColor = cssColor(p.indicator) ?? '';
    if (changed.has('stripBg')) this.strip.style.backgroundColor = cssColor(p.stripBg) ?? '';
    if (changed.has('stripAt')) el.classList.toggle('strip-bottom', p.stripAt === 'bottom');
  }

  // Buttons and pages can change under the strip and page views (their own
  // children ops), so the tabs watch them rather than wait to be told.
  observeParts() {
    if (typeof MutationObserver === 'undefined') return;
    this.mutationObserver?.disconnect();
    this.mutationObserver = new MutationObserver(() => this.settle());
    for (const part of this.parts()) if (part) this.mutationObserver.observe(part.container, { childList: true });
    if (!this.resizeObserver && typeof ResizeObserver !== 'undefined') {
      this.resizeObserver = new ResizeObserver(() => this.placeIndicator());
      this.resizeObserver.observe(this.strip);
    }
  }

  get selected() {
    return Number.isInteger(this.p.selected) && this.p.selected >= 0 ? this.p.selected : 0;
  }

  settle() {
    if (this.disposed) return;
    const [strip, pages] = this.parts();
    const selected = this.selected;
    if (strip) {
      strip.el.setAttribute('role', 'tablist');
      [...strip.container.children].forEach((button, i) => {
        button.setAttribute('role', 'tab');
        button.setAttribute('aria-selected', String(i === selected));
      });
    }
    if (pages) {
      pages.el.style.transform = `translateX(${-100 * selected}%)`;
      [...pages.container.children].forEach((page, i) => {
        // Pages out of sight must not take focus or be read out.
        page.inert = i !== selected;
      });
    }
    this.placeIndicator();
  }

  placeIndicator() {
    const [strip] = this.parts();
    const button = strip?.container.children[this.selected];
    this.indicator.hidden = !button;
    if (!button) return;
    const stripBox = this.strip.getBoundingClientRect();
    const box = button.getBoundingClientRect();
    this.indicator.style.width = `${box.width}px`;
    this.indicator.style.transform = `translateX(${box.left - stripBox.left}px)`;
  }

  destroy() {
    this.mutationObserver?.disconnect();
    this.resizeObserver?.disconnect();
  }
}
