import { applyFont, cssColor } from '../style.js';
import { Widget } from '../widget.js';

export const ALIGN = { left: 'left', center: 'center', right: 'right' };

// Text from the server is text: it is only ever set with textContent.
export class LabelWidget extends Widget {
  update(changed) {
    super.update(changed);
    const { p, el } = this;
    if (changed.has('text') || changed.has('runs')) this.renderText();
    if (changed.has('font')) applyFont(el, p.font);
    if (changed.has('color')) el.style.color = cssColor(p.color) ?? '';
    if (changed.has('align')) el.style.textAlign = ALIGN[p.align] ?? '';
    if (changed.has('lines')) {
      const lines = Number.isInteger(p.lines) && p.lines > 0 ? p.lines : 0;
      el.classList.toggle('one-line', lines === 1);
      el.classList.toggle('clamped', lines > 1);
      el.style.setProperty('-webkit-line-clamp', lines > 1 ? String(lines) : '');
    }
  }

  renderText() {
    const { p, el } = this;
    if (!Array.isArray(p.runs)) {
      el.textContent = typeof p.text === 'string' ? p.text : '';
      return;
    }
    el.replaceChildren(
      ...p.runs.map((run) => {
        const span = document.createElement('span');
        span.textContent = typeof run?.text === 'string' ? run.text : '';
        const color = cssColor(run?.color);
        if (color) span.style.color = color;
        if (run?.bold) span.classList.add('bold');
        return span;
      }),
    );
  }
}
