import { px } from '../style.js';
import { Widget } from '../widget.js';

export class StackWidget extends Widget {
  update(changed) {
    super.update(changed);
    if (changed.has('axis')) {
      this.el.classList.toggle('axis-h', this.p.axis === 'h');
      this.el.classList.toggle('axis-v', this.p.axis !== 'h');
    }
    if (changed.has('spacing')) this.el.style.gap = px(this.p.spacing);
  }
}
