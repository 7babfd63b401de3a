import { applyFont, cssColor, px } from '../style.js';
import { Widget, placeInOrder } from '../widget.js';

const MIN_TITLE_SCALE = 0.5;

// A bar on top (left views, title, right views) over the content screen.
// Children go by their `slot`: "left", "right", anything else is content.
export class ToolbarWidget extends Widget {
  constructor(tree, id, kind) {
    super(tree, id, kind);
    this.bar = document.createElement('div');
    this.bar.className = 'toolbar-bar';
    this.left = document.createElement('div');
    this.left.className = 'toolbar-left';
    this.title = document.createElement('div');
    this.title.className = 'toolbar-title';
    this.title.setAttribute('role', 'heading');
    this.title.setAttribute('aria-level', '1');
    this.right = document.createElement('div');
    this.right.className = 'toolbar-right';
    this.bar.append(this.left, this.title, this.right);
    this.content = document.createElement('div');
    this.content.className = 'toolbar-content';
    this.el.append(this.bar, this.content);
    this.observer = null;
  }

  placeChildren() {
    const inSlot = (test) => this.children.filter((child) => test(child.p.slot)).map((child) => child.el);
    placeInOrder(this.left, inSlot((slot) => slot === 'left'));
    placeInOrder(this.right, inSlot((slot) => slot === 'right'));
    placeInOrder(this.content, inSlot((slot) => slot !== 'left' && slot !== 'right'));
  }

  update(changed) {
    super.update(changed);
    const { p, bar, title } = this;
    if (changed.has('title')) title.textContent = typeof p.title === 'string' ? p.title : '';
    if (changed.has('titleColor')) title.style.color = cssColor(p.titleColor) ?? '';
    if (changed.has('titleFont')) applyFont(title, p.titleFont);
    if (changed.has('barHeight')) bar.style.height = px(p.barHeight);
    if (changed.has('insetTop')) bar.style.paddingTop = px(p.insetTop);
    if (['title', 'titleFont', 'titleFits'].some((key) => changed.has(key))) this.tree.afterBatch(this);
  }

  // A title that must fit shrinks its font rather than being cut.
  settle() {
    if (this.p.titleFits === true && !this.observer && typeof ResizeObserver !== 'undefined') {
      this.observer = new ResizeObserver(() => this.fitTitle());
      this.observer.observe(this.title);
    }
    this.fitTitle();
  }

  fitTitle() {
    const { title } = this;
    applyFont(title, this.p.titleFont);
    if (this.p.titleFits !== true || title.clientWidth === 0 || title.scrollWidth <= title.clientWidth) return;
    const size = parseFloat(getComputedStyle(title).fontSize);
    const scale = Math.max(MIN_TITLE_SCALE, title.clientWidth / title.scrollWidth);
    title.style.fontSize = `${Math.floor(size * scale * 10) / 10}px`;
  }

  destroy() {
    this.observer?.disconnect();
  }
}
