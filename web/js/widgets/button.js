import { applyFont, cssColor, iconUrl } from '../style.js';
import { Widget } from '../widget.js';

const STYLES = ['plain', 'icon', 'flat', 'fab'];

// A native <button>, so Enter and Space tap it too. The icon is an SVG used
// as a mask, so `tint` colours it.
export class ButtonWidget extends Widget {
  static tagName = 'button';

  constructor(tree, id, kind) {
    super(tree, id, kind);
    this.el.type = 'button';
    this.icon = document.createElement('span');
    this.icon.className = 'icon';
    this.icon.setAttribute('aria-hidden', 'true');
    this.icon.hidden = true;
    this.title = document.createElement('span');
    this.title.className = 'title';
    this.title.hidden = true;
    this.el.append(this.icon, this.title);
    this.el.classList.add('style-plain');
    this.el.addEventListener('click', () => {
      if (this.p.enabled !== false) this.send('tap');
    });
  }

  // Children (rare) go after the icon and title.
  placeChildren() {
    for (const child of this.children) if (child.el.parentNode !== this.el) this.el.append(child.el);
  }

  update(changed) {
    super.update(changed);
    const { p, el } = this;
    if (changed.has('title')) {
      this.title.textContent = typeof p.title === 'string' ? p.title : '';
      this.title.hidden = !this.title.textContent;
    }
    if (changed.has('titleColor')) this.title.style.color = cssColor(p.titleColor) ?? '';
    if (changed.has('image')) {
      const url = iconUrl(p.image);
      this.icon.hidden = !url;
      this.icon.style.setProperty('--icon', url ? `url("${url}")` : '');
    }
    if (changed.has('tint')) this.icon.style.backgroundColor = cssColor(p.tint) ?? '';
    if (changed.has('style')) {
      for (const style of STYLES) el.classList.toggle(`style-${style}`, (p.style ?? 'plain') === style);
    }
    if (changed.has('font')) applyFont(this.title, p.font);
    if (changed.has('title') || changed.has('image') || changed.has('label')) {
      // An icon-only button still needs a name for assistive technology.
      if (!p.label && !this.title.textContent && typeof p.image === 'string') el.setAttribute('aria-label', p.image);
      else if (!p.label) el.removeAttribute('aria-label');
    }
  }

  applyEnabled(enabled) {
    this.el.disabled = !enabled;
    this.el.classList.toggle('disabled', !enabled);
  }

  applyTappable() {}
}
