import { assetUrl, cssColor } from '../style.js';
import { Widget } from '../widget.js';

// An untinted image is an <img>; a tinted one paints the tint through the
// image's shape (a CSS mask), as template images on the phone do.
export class ImageWidget extends Widget {
  update(changed) {
    super.update(changed);
    if (!changed.has('src') && !changed.has('tint') && !changed.has('label')) return;
    const { p, el } = this;
    const url = assetUrl(p.src);
    const tint = cssColor(p.tint);
    if (!url) {
      el.replaceChildren();
      return;
    }
    if (tint) {
      const mask = document.createElement('span');
      mask.className = 'mask';
      mask.setAttribute('role', 'img');
      if (p.label) mask.setAttribute('aria-label', p.label);
      mask.style.setProperty('--image', `url("${url}")`);
      mask.style.backgroundColor = tint;
      el.replaceChildren(mask);
    } else {
      const img = document.createElement('img');
      img.alt = p.label ?? '';
      img.draggable = false;
      img.src = url;
      el.replaceChildren(img);
    }
  }
}
