import { cssColor } from '../style.js';
import { Widget } from '../widget.js';

// A spinner that, like the phone's, hides while it is not animating.
export class ActivityWidget extends Widget {
  constructor(tree, id, kind) {
    super(tree, id, kind);
    this.el.setAttribute('role', 'progressbar');
    this.el.classList.add('stopped');
    this.el.append(document.createElement('span'));
  }

  update(changed) {
    super.update(changed);
    const { p, el } = this;
    if (changed.has('animating')) {
      el.classList.toggle('stopped', p.animating !== true);
      el.setAttribute('aria-busy', String(p.animating === true));
    }
    if (changed.has('color')) el.style.color = cssColor(p.color) ?? '';
    if (changed.has('large')) el.classList.toggle('large', p.large === true);
  }
}
