import { Widget } from '../widget.js';

// The page root. Its `dark` flag themes the whole document, chrome that the
// renderer draws itself (scrims, dialogs, scroll bars) included.
export class WindowWidget extends Widget {
  update(changed) {
    super.update(changed);
    if (changed.has('dark')) {
      const dark = this.p.dark === true;
      document.documentElement.classList.toggle('dark', dark);
      document.documentElement.classList.toggle('light', !dark);
    }
  }
}
