import { Widget } from '../widget.js';

export class ScrollWidget extends Widget {
  update(changed) {
    super.update(changed);
    if (changed.has('axis')) {
      this.el.classList.toggle('axis-h', this.p.axis === 'h');
      this.el.classList.toggle('axis-v', this.p.axis !== 'h');
    }
  }
}
