import { cssColor, cssShadow, px } from './style.js';

// A drawn node. The tree owns widgets by id; a widget owns its element, its
// current properties and its child widgets. Kinds override `update` for
// their own properties and `placeChildren` when children do not simply go
// into the element in order.
export class Widget {
  static tagName = 'div';

  constructor(tree, id, kind) {
    this.tree = tree;
    this.id = id;
    this.kind = kind;
    this.p = {};
    this.parent = null;
    this.children = [];
    this.serverClasses = [];
    this.el = document.createElement(this.constructor.tagName);
    this.el.classList.add('w', `w-${kind}`);
    this.el.dataset.id = id;
  }

  // The element that child elements go into.
  get container() {
    return this.el;
  }

  set(props) {
    const changed = new Set();
    for (const [key, value] of Object.entries(props ?? {})) {
      if (value === null || value === undefined) delete this.p[key];
      else this.p[key] = value;
      changed.add(key);
    }
    if (changed.size) this.update(changed);
  }

  update(changed) {
    const { p, el } = this;
    if (changed.has('cls')) {
      el.classList.remove(...this.serverClasses);
      this.serverClasses = typeof p.cls === 'string' ? p.cls.split(/\s+/).filter(Boolean) : [];
      el.classList.add(...this.serverClasses);
    }
    if (changed.has('tag')) {
      if (p.tag) el.dataset.tag = String(p.tag);
      else delete el.dataset.tag;
    }
    if (changed.has('hidden')) el.hidden = p.hidden === true;
    if (changed.has('alpha')) el.style.opacity = typeof p.alpha === 'number' && p.alpha !== 1 ? String(p.alpha) : '';
    if (changed.has('bg')) el.style.backgroundColor = cssColor(p.bg) ?? '';
    if (changed.has('radius')) el.style.borderRadius = p.radius ? px(p.radius) : '';
    if (changed.has('clip')) el.classList.toggle('clip', p.clip === true);
    if (changed.has('shadow')) el.style.boxShadow = cssShadow(p.shadow) ?? '';
    if (changed.has('frame')) this.applyFrame(p.frame);
    if (changed.has('a11y')) {
      if (p.a11y) el.dataset.testid = p.a11y;
      else delete el.dataset.testid;
    }
    if (changed.has('label')) {
      if (p.label) el.setAttribute('aria-label', p.label);
      else el.removeAttribute('aria-label');
    }
    if (changed.has('enabled')) this.applyEnabled(p.enabled !== false);
    if (changed.has('tappable')) this.applyTappable(p.tappable === true);
  }

  applyFrame(frame) {
    const { style } = this.el;
    const framed = frame && typeof frame === 'object';
    this.el.classList.toggle('framed', Boolean(framed));
    style.left = framed ? px(frame.x ?? 0) : '';
    style.top = framed ? px(frame.y ?? 0) : '';
    style.width = framed ? px(frame.w) : '';
    style.height = framed ? px(frame.h) : '';
  }

  applyEnabled(enabled) {
    this.el.classList.toggle('disabled', !enabled);
    if (enabled) this.el.removeAttribute('aria-disabled');
    else this.el.setAttribute('aria-disabled', 'true');
  }

  // A plain view that reports taps behaves as a button for keyboards and
  // assistive technology as well.
  applyTappable(tappable) {
    const { el } = this;
    el.classList.toggle('tappable', tappable);
    if (tappable) {
      el.setAttribute('role', 'button');
      el.tabIndex = 0;
    } else {
      el.removeAttribute('role');
      el.removeAttribute('tabindex');
    }
    if (tappable && !this.tapListening) {
      this.tapListening = true;
      el.addEventListener('click', (event) => {
        if (!this.p.tappable || this.p.enabled === false) return;
        // A control inside the view reports its own tap.
        const inner = event.target.closest('button, input, .tappable');
        if (inner && inner !== el) return;
        this.send('tap');
      });
      el.addEventListener('keydown', (event) => {
        if (!this.p.tappable || this.p.enabled === false || event.target !== el) return;
        if (event.key === 'Enter' || event.key === ' ') {
          event.preventDefault();
          this.send('tap');
        }
      });
    }
  }

  setChildren(children) {
    this.children = children;
    this.placeChildren();
  }

  placeChildren() {
    placeInOrder(this.container, this.children.map((child) => child.el));
  }

  // Widgets owned besides `children` (a table's cells).
  ownedWidgets() {
    return this.children;
  }

  // Runs once the element hangs in the document, and after every batch that
  // touched the widget when it asked for it with `tree.afterBatch(this)`.
  settle() {}

  // Releases what the widget holds outside its element (observers, timers).
  destroy() {}

  // Takes the element away; kinds with a leaving transition override it.
  leave() {
    this.el.remove();
  }

  send(ev, fields = {}) {
    this.tree.send({ id: this.id, ev, ...fields });
  }
}

// Puts `elements` first in `container`, in order, moving only those out of
// place: moving an element that holds focus would blur it.
export function placeInOrder(container, elements) {
  for (let i = 0; i < elements.length; i++) {
    const current = container.children[i];
    if (current !== elements[i]) container.insertBefore(elements[i], current ?? null);
  }
}
