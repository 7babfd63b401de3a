import { Widget } from './widget.js';
import { kinds } from './widgets/index.js';

// The drawn tree: builds widgets from nodes, finds them by id and applies
// the server's ops to them.
export class Tree {
  constructor(host, { send = () => {}, acked = () => 0, mismatch = () => {} } = {}) {
    this.host = host;
    this.sendEvent = send;
    this.acked = acked;
    this.mismatch = mismatch;
    this.widgets = new Map();
    this.root = null;
    this.settling = new Set();
  }

  find(id) {
    return this.widgets.get(id) ?? null;
  }

  // `event` is an event object, or a function that makes it when its turn to
  // be sent comes (null then means there is nothing to send any more).
  send(event, hooks) {
    this.sendEvent(event, hooks);
  }

  // Replaces everything with the tree of a snapshot.
  load(node) {
    if (this.root) this.dispose(this.root);
    for (const widget of this.widgets.values()) widget.destroy();
    this.widgets.clear();
    this.root = this.build(node);
    this.host.replaceChildren(...(this.root ? [this.root.el] : []));
    this.settle();
  }

  build(node) {
    if (!node || typeof node !== 'object' || typeof node.id !== 'string') return null;
    // A full node for an id the browser already has replaces that widget.
    const old = this.widgets.get(node.id);
    if (old) this.dispose(old);
    const Kind = kinds[node.k] ?? Widget;
    const widget = new Kind(this, node.id, typeof node.k === 'string' ? node.k : 'view');
    this.widgets.set(node.id, widget);
    widget.set(node.p ?? {});
    const children = Array.isArray(node.c) ? node.c.map((entry) => this.resolve(entry)).filter(Boolean) : [];
    if (children.length) this.adopt(widget, children);
    return widget;
  }

  // A child entry: a full node, or `{ref}` for a widget the browser keeps
  // (moved, with its state).
  resolve(entry) {
    if (entry && typeof entry.ref === 'string') {
      const kept = this.widgets.get(entry.ref);
      if (!kept) this.mismatch(`unknown ref ${entry.ref}`);
      return kept ?? null;
    }
    return this.build(entry);
  }

  adopt(parent, children) {
    for (const child of children) {
      if (child.parent && child.parent !== parent) detachFromParent(child);
      child.parent = parent;
    }
    parent.setChildren(children);
  }

  applyOps(ops) {
    const orphans = new Set();
    for (const op of Array.isArray(ops) ? ops : []) {
      const widget = this.widgets.get(op?.id);
      if (!widget) {
        // Ops for a node the browser does not have mean the two trees differ.
        this.mismatch(`op ${op?.op} for unknown id ${op?.id}`);
        continue;
      }
      switch (op.op) {
        case 'set':
          widget.set(op.p);
          break;
        case 'children': {
          const next = (Array.isArray(op.c) ? op.c : []).map((entry) => this.resolve(entry)).filter(Boolean);
          for (const old of widget.children) {
            if (!next.includes(old)) {
              old.parent = null;
              orphans.add(old);
            }
          }
          this.adopt(widget, next);
          break;
        }
        case 'rows':
          widget.rows?.(Array.isArray(op.items) ? op.items : [], Array.isArray(op.drop) ? op.drop : []);
          break;
        case 'reload':
          widget.reload?.();
          break;
        default:
          console.warn('unknown op', op.op);
      }
    }
    // A node taken out by one op may have been put elsewhere by a later op
    // of the same batch; only those left without a parent are gone.
    for (const orphan of orphans) {
      if (!orphan.parent && this.widgets.get(orphan.id) === orphan) this.dispose(orphan, { animated: true });
    }
    this.settle();
  }

  // Asks for `widget.settle()` once the current batch is in the document.
  afterBatch(widget) {
    this.settling.add(widget);
  }

  settle() {
    const due = [...this.settling];
    this.settling.clear();
    for (const widget of due) if (!widget.disposed) widget.settle();
  }

  dispose(widget, { animated = false } = {}) {
    this.forget(widget);
    detachFromParent(widget);
    widget.parent = null;
    if (animated) widget.leave();
    else widget.el.remove();
  }

  forget(widget) {
    if (this.widgets.get(widget.id) === widget) this.widgets.delete(widget.id);
    widget.disposed = true;
    widget.destroy();
    for (const owned of widget.ownedWidgets()) this.forget(owned);
  }
}

function detachFromParent(child) {
  const parent = child.parent;
  if (!parent) return;
  const at = parent.children.indexOf(child);
  if (at >= 0) parent.children = parent.children.filter((other) => other !== child);
  else parent.release?.(child);
}
