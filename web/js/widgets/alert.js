import { Widget } from '../widget.js';
import { leaveWith } from './modal.js';

let alertCount = 0;

// A centred dialog: title, message and the action buttons (its children).
// Two actions sit side by side, more are stacked, as on the phone.
export class AlertWidget extends Widget {
  constructor(tree, id, kind) {
    super(tree, id, kind);
    const serial = ++alertCount;
    this.box = document.createElement('div');
    this.box.className = 'alert-box';
    this.box.setAttribute('role', 'alertdialog');
    this.box.setAttribute('aria-modal', 'true');
    this.title = document.createElement('div');
    this.title.className = 'alert-title';
    this.title.id = `alert-title-${serial}`;
    this.message = document.createElement('div');
    this.message.className = 'alert-message';
    this.message.id = `alert-message-${serial}`;
    this.actions = document.createElement('div');
    this.actions.className = 'alert-actions';
    this.box.setAttribute('aria-labelledby', this.title.id);
    this.box.setAttribute('aria-describedby', this.message.id);
    this.title.hidden = true;
    this.message.hidden = true;
    this.box.append(this.title, this.message, this.actions);
    this.el.append(this.box);
    this.el.addEventListener('keydown', (event) => {
      if (event.key !== 'Escape') return;
      const cancel = this.children.find((child) => child.el.classList.contains('cancel'));
      if (cancel) {
        event.preventDefault();
        cancel.el.click();
      }
    });
  }

  get container() {
    return this.actions;
  }

  placeChildren() {
    super.placeChildren();
    this.actions.classList.toggle('stacked', this.children.length > 2);
  }

  update(changed) {
    super.update(changed);
    const { p } = this;
    if (changed.has('title')) {
      this.title.textContent = typeof p.title === 'string' ? p.title : '';
      this.title.hidden = !this.title.textContent;
    }
    if (changed.has('message')) {
      this.message.textContent = typeof p.message === 'string' ? p.message : '';
      this.message.hidden = !this.message.textContent;
    }
  }

  leave() {
    leaveWith(this.el, [{ target: this.el, frames: [{ opacity: 1 }, { opacity: 0 }] }]);
  }
}
