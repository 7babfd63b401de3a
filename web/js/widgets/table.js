import { finite, reducedMotion } from '../style.js';
import { Widget, placeInOrder } from '../widget.js';

const DEFAULT_HEIGHT = 44;

// A virtual list. The server says how many items there are and how tall
// each is; the renderer keeps a spacer as tall as all of them, places the
// cells the server sent at their offsets, and reports which items are on
// screen so that the server can send and drop cells. Only held cells are in
// the document, whatever the count.
export class TableWidget extends Widget {
  constructor(tree, id, kind) {
    super(tree, id, kind);
    this.body = document.createElement('div');
    this.body.className = 'table-body';
    this.body.setAttribute('role', 'list');
    this.el.append(this.body);
    this.count = 0;
    this.heights = [];
    this.tops = new Float64Array(1);
    this.cells = new Map();
    this.reported = null;
    this.visibleQueued = false;
    this.frameRequested = false;
    this.observer = null;
    this.drag = null;

    this.el.addEventListener('scroll', () => this.checkVisibleSoon(), { passive: true });
    this.body.addEventListener('click', (event) => this.onClick(event));
    this.body.addEventListener('keydown', (event) => {
      const row = event.target.closest?.('.table-row');
      if (row && event.target === row && (event.key === 'Enter' || event.key === ' ')) {
        event.preventDefault();
        this.send('rowTap', { i: Number(row.dataset.i) });
      }
    });
  }

  placeChildren() {
    // A header or footer is as wide as the table and takes room in the
    // scrolled content whatever its frame says, as on the phone.
    for (const child of this.children) child.el.classList.add('table-slot');
    const header = this.children.filter((child) => child.p.slot === 'header').map((child) => child.el);
    const rest = this.children.filter((child) => child.p.slot !== 'header').map((child) => child.el);
    placeInOrder(this.el, [...header, this.body, ...rest]);
    this.tree.afterBatch(this);
  }

  ownedWidgets() {
    return [...this.children, ...[...this.cells.values()].map((cell) => cell.widget)];
  }

  release(widget) {
    for (const [i, cell] of this.cells) {
      if (cell.widget === widget) {
        cell.row.remove();
        this.cells.delete(i);
      }
    }
  }

  update(changed) {
    super.update(changed);
    const { p } = this;
    if (changed.has('count') || changed.has('heights')) {
      this.count = Number.isInteger(p.count) && p.count > 0 ? p.count : 0;
      this.heights = Array.isArray(p.heights) ? p.heights : [];
      const tops = new Float64Array(this.count + 1);
      for (let i = 0; i < this.count; i++) tops[i + 1] = tops[i] + Math.max(0, finite(this.heights[i], DEFAULT_HEIGHT));
      this.tops = tops;
      this.body.style.height = `${tops[this.count]}px`;
      for (const [i, cell] of this.cells) this.position(cell.row, i);
      this.tree.afterBatch(this);
    }
    if (changed.has('editing')) this.el.classList.toggle('editing', p.editing === true);
  }

  // ---- Cells ----

  rows(items, drop) {
    for (const i of drop) this.dropCell(i);
    for (const item of items) {
      if (!Number.isInteger(item?.i) || item.i < 0) continue;
      this.dropCell(item.i);
      const widget = this.tree.resolve(item.node);
      if (!widget) continue;
      if (widget.parent && widget.parent !== this) widget.parent.release?.(widget);
      widget.parent = this;
      this.cells.set(item.i, { widget, row: this.makeRow(item, widget) });
    }
  }

  reload() {
    for (const i of [...this.cells.keys()]) this.dropCell(i);
    // The server has forgotten what was on screen; tell it again.
    this.reported = null;
    this.tree.afterBatch(this);
  }

  dropCell(i) {
    const cell = this.cells.get(i);
    if (!cell) return;
    this.cells.delete(i);
    cell.row.remove();
    this.tree.dispose(cell.widget);
  }

  makeRow(item, widget) {
    const row = document.createElement('div');
    row.className = 'table-row';
    row.dataset.i = String(item.i);
    row.setAttribute('role', 'listitem');
    row.tabIndex = 0;
    if (item.deletable) {
      const remove = document.createElement('button');
      remove.type = 'button';
      remove.className = 'row-delete';
      remove.setAttribute('aria-label', 'Delete');
      remove.addEventListener('click', () => this.send('rowDelete', { i: Number(row.dataset.i) }));
      row.append(remove);
    }
    row.append(widget.el);
    if (item.movable) {
      const handle = document.createElement('span');
      handle.className = 'row-handle';
      handle.setAttribute('aria-hidden', 'true');
      handle.addEventListener('pointerdown', (event) => this.startDrag(event, row));
      row.append(handle);
    }
    this.position(row, item.i);
    this.body.append(row);
    return row;
  }

  position(row, i) {
    row.style.top = `${this.tops[Math.min(i, this.count)]}px`;
    row.style.height = `${i < this.count ? this.tops[i + 1] - this.tops[i] : 0}px`;
  }

  onClick(event) {
    const row = event.target.closest('.table-row');
    if (!row || row.parentNode !== this.body || this.drag) return;
    // Controls inside a cell report their own taps.
    const control = event.target.closest('button, input, .tappable, .row-handle');
    if (control && row.contains(control)) return;
    this.send('rowTap', { i: Number(row.dataset.i) });
  }

  // ---- Visible range ----

  // The index of the item covering offset y of the list (binary search over
  // the running sums of the heights).
  indexAt(y) {
    let low = 0;
    let high = this.count - 1;
    while (low < high) {
      const mid = (low + high + 1) >> 1;
      if (this.tops[mid] <= y) low = mid;
      else high = mid - 1;
    }
    return low;
  }

  visibleRange() {
    const height = this.el.clientHeight;
    if (!this.count || height === 0 || !this.el.isConnected) return null;
    const total = this.tops[this.count];
    if (total === 0) return null;
    const top = this.el.scrollTop - this.body.offsetTop;
    const clamp = (y) => Math.max(0, Math.min(y, total - 1));
    return { first: this.indexAt(clamp(top)), last: this.indexAt(clamp(top + height - 1)) };
  }

  checkVisibleSoon() {
    if (this.frameRequested) return;
    this.frameRequested = true;
    requestAnimationFrame(() => {
      this.frameRequested = false;
      this.checkVisible();
    });
  }

  checkVisible() {
    if (this.disposed || this.visibleQueued) return;
    const range = this.visibleRange();
    if (!range || sameRange(range, this.reported)) return;
    this.visibleQueued = true;
    // Built when sent, so a fling that outruns the server reports only where
    // it ended up.
    this.tree.send(() => {
      this.visibleQueued = false;
      const now = this.disposed ? null : this.visibleRange();
      if (!now || sameRange(now, this.reported)) return null;
      this.reported = now;
      return { id: this.id, ev: 'visible', first: now.first, last: now.last };
    });
  }

  settle() {
    if (!this.observer && typeof ResizeObserver !== 'undefined') {
      this.observer = new ResizeObserver(() => this.checkVisibleSoon());
      this.observer.observe(this.el);
    }
    this.checkVisible();
  }

  scrollToItem(i, animated) {
    if (!Number.isInteger(i) || i < 0 || i >= Math.max(this.count, 1)) return false;
    const top = this.body.offsetTop + this.tops[Math.min(i, this.count)];
    this.el.scrollTo({ top, behavior: animated && !reducedMotion() ? 'smooth' : 'instant' });
    this.checkVisibleSoon();
    return true;
  }

  // ---- Reordering ----

  startDrag(event, row) {
    if (event.button !== 0 || this.drag) return;
    event.preventDefault();
    const from = Number(row.dataset.i);
    const height = this.tops[from + 1] - this.tops[from];
    event.currentTarget.setPointerCapture(event.pointerId);
    this.drag = { from, to: from, startY: event.clientY, startScroll: this.el.scrollTop, height, row };
    row.classList.add('dragging');
    const handle = event.currentTarget;
    const move = (moved) => this.moveDrag(moved);
    const end = () => {
      handle.removeEventListener('pointermove', move);
      handle.removeEventListener('pointerup', end);
      handle.removeEventListener('pointercancel', end);
      this.endDrag();
    };
    handle.addEventListener('pointermove', move);
    handle.addEventListener('pointerup', end);
    handle.addEventListener('pointercancel', end);
  }

  moveDrag(event) {
    const drag = this.drag;
    const dy = event.clientY - drag.startY + (this.el.scrollTop - drag.startScroll);
    drag.row.style.transform = `translateY(${dy}px)`;
    const centre = this.tops[drag.from] + drag.height / 2 + dy;
    drag.to = this.indexAt(Math.max(0, Math.min(centre, this.tops[this.count] - 1)));
    // The rows between the old and the new place make room.
    for (const [i, cell] of this.cells) {
      if (i === drag.from) continue;
      let shift = 0;
      if (i > drag.from && i <= drag.to) shift = -drag.height;
      if (i < drag.from && i >= drag.to) shift = drag.height;
      cell.row.style.transform = shift ? `translateY(${shift}px)` : '';
    }
  }

  endDrag() {
    const drag = this.drag;
    for (const cell of this.cells.values()) cell.row.style.transform = '';
    drag.row.classList.remove('dragging');
    // The click that ends a drag is not a row tap.
    setTimeout(() => (this.drag = null));
    if (drag.to !== drag.from) this.send('rowMove', { from: drag.from, to: drag.to });
  }

  destroy() {
    this.observer?.disconnect();
  }
}

function sameRange(a, b) {
  return Boolean(a && b && a.first === b.first && a.last === b.last);
}
