import { Widget, placeInOrder } from '../widget.js';

// Content with a left panel that slides in over it, and a scrim in between
// while it is open. Children go by their `slot` ("content", "scrim",
// "left"); without slots the first child is the content and the second the
// panel. The scrim child is a tappable view that reports its own tap; a
// drawer without one reports a tap on the scrim with its own id.
export class DrawerWidget extends Widget {
  constructor(tree, id, kind) {
    super(tree, id, kind);
    this.content = document.createElement('div');
    this.content.className = 'drawer-content';
    this.scrim = document.createElement('div');
    this.scrim.className = 'drawer-scrim';
    this.panel = document.createElement('div');
    this.panel.className = 'drawer-panel';
    this.panel.inert = true;
    this.scrim.inert = true;
    this.el.append(this.content, this.scrim, this.panel);
    this.scrim.addEventListener('click', () => {
      if (!this.scrimChild()) this.send('tap');
    });
    this.el.addEventListener('keydown', (event) => {
      if (event.key !== 'Escape' || this.p.open !== true) return;
      event.preventDefault();
      const scrim = this.scrimChild();
      if (scrim) scrim.el.click();
      else this.send('tap');
    });
  }

  scrimChild() {
    return this.children.find((child) => child.p.slot === 'scrim') ?? null;
  }

  placeChildren() {
    const slotted = this.children.some((child) => child.p.slot);
    const pick = (slot, index) =>
      this.children.filter((child, i) => (slotted ? child.p.slot === slot : i === index)).map((child) => child.el);
    placeInOrder(this.content, pick('content', 0));
    placeInOrder(this.scrim, pick('scrim', -1));
    placeInOrder(this.panel, pick('left', 1));
  }

  update(changed) {
    super.update(changed);
    if (changed.has('open')) {
      const open = this.p.open === true;
      this.el.classList.toggle('open', open);
      this.panel.inert = !open;
      this.scrim.inert = !open;
    }
  }
}
