// Property values from the server turned into CSS values. Anything that does
// not have the expected shape becomes null, so a bad value shows the default
// instead of reaching the style sheet.

const HEX = /^#([0-9a-f]{6}|[0-9a-f]{8})$/i;

export function cssColor(value) {
  return typeof value === 'string' && HEX.test(value) ? value : null;
}

function rgbaWithOpacity(hex, opacity) {
  const r = parseInt(hex.slice(1, 3), 16);
  const g = parseInt(hex.slice(3, 5), 16);
  const b = parseInt(hex.slice(5, 7), 16);
  const a = hex.length === 9 ? parseInt(hex.slice(7, 9), 16) / 255 : 1;
  return `rgba(${r}, ${g}, ${b}, ${+(a * opacity).toFixed(3)})`;
}

// A shadow comes as [color, opacity, x, y, radius].
export function cssShadow(shadow) {
  if (!Array.isArray(shadow)) return null;
  const [colorValue, opacityValue, x, y, radius] = shadow;
  const color = cssColor(colorValue) ?? '#000000ff';
  const opacity = finite(opacityValue, 0);
  if (opacity <= 0) return null;
  return `${finite(x, 0)}px ${finite(y, 0)}px ${finite(radius, 0) * 2}px ${rgbaWithOpacity(color, opacity)}`;
}

export function finite(value, fallback) {
  return typeof value === 'number' && Number.isFinite(value) ? value : fallback;
}

export function px(value) {
  return typeof value === 'number' && Number.isFinite(value) ? `${value}px` : '';
}

// Named fonts of the phone have no web font here; their weight and slant are
// read off the name's suffix and the system stack draws them.
const WEIGHTS = [
  [/ultralight|extralight|hairline/, 200],
  [/thin/, 100],
  [/light/, 300],
  [/semibold|demibold|demi/, 600],
  [/extrabold|ultrabold|heavy|black/, 800],
  [/bold/, 700],
  [/medium/, 500],
  [/book|roman|regular/, 400],
];

const MONOSPACE = /^(courier|menlo|monaco|sfmono)/i;

// A font comes as [family, size].
export function fontStyle(fontValue) {
  if (!Array.isArray(fontValue)) return null;
  const font = { family: fontValue[0], size: fontValue[1] };
  const family = typeof font.family === 'string' ? font.family : '';
  const [base, variant = ''] = family.split('-', 2);
  const lower = variant.toLowerCase();
  let weight = 400;
  for (const [pattern, value] of WEIGHTS) {
    if (pattern.test(lower)) {
      weight = value;
      break;
    }
  }
  if (typeof font.weight === 'number') weight = font.weight;
  else if (font.weight === 'bold') weight = 700;
  return {
    fontFamily: MONOSPACE.test(base) ? 'var(--font-mono)' : '',
    fontWeight: String(weight),
    fontStyle: /italic|oblique/.test(lower) ? 'italic' : '',
    fontSize: px(font.size),
  };
}

export function applyFont(el, font) {
  const style = fontStyle(font);
  el.style.fontFamily = style?.fontFamily ?? '';
  el.style.fontWeight = style?.fontWeight ?? '';
  el.style.fontStyle = style?.fontStyle ?? '';
  el.style.fontSize = style?.fontSize ?? '';
}

// Icons are SVG files beside the scripts; the name goes into a URL, so only
// plain names pass.
const ICON_NAME = /^[a-z0-9][a-z0-9_-]*$/i;

export function iconUrl(name) {
  if (typeof name !== 'string' || !ICON_NAME.test(name)) return null;
  return new URL(`../icons/${name}.svg`, import.meta.url).href;
}

// An image `src` names an asset below the asset folder ("icons/menu.svg",
// "images/onboarding1.png"); a bare name is an icon.
const ASSET_PATH = /^[a-z0-9_-][a-z0-9_.-]*(\/[a-z0-9_-][a-z0-9_.-]*)*$/i;

export function assetUrl(src) {
  if (typeof src !== 'string') return null;
  if (ICON_NAME.test(src)) return iconUrl(src);
  if (!ASSET_PATH.test(src) || src.split('/').some((part) => part.startsWith('.'))) return null;
  return new URL(`../${src}`, import.meta.url).href;
}

export const reducedMotion = () => matchMedia('(prefers-reduced-motion: reduce)').matches;
