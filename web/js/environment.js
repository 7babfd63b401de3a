// What the page tells the app about the device: its language, appearance,
// idiom and size at launch, and their changes afterwards.

// A window whose shorter side is at least this wide is a tablet's.
const PAD_MIN_SIDE = 768;
const RESIZE_SETTLE_MS = 200;

const darkQuery = () => matchMedia('(prefers-color-scheme: dark)');

export function languageCode() {
  const tag = navigator.languages?.[0] ?? navigator.language ?? 'en';
  return tag.split('-')[0].toLowerCase() || 'en';
}

// The app's size is that of its column, which is narrower than the window
// on a desktop.
export function viewport(host) {
  const box = host.getBoundingClientRect();
  return { w: Math.round(box.width || innerWidth), h: Math.round(box.height || innerHeight) };
}

export function launchOptions(host) {
  return {
    language: languageCode(),
    appearance: darkQuery().matches ? 'dark' : 'light',
    idiom: Math.min(innerWidth, innerHeight) >= PAD_MIN_SIDE ? 'pad' : 'phone',
    viewport: viewport(host),
  };
}

// Reports visibility, size and appearance changes through `send`.
export function watchEnvironment(host, send) {
  document.addEventListener('visibilitychange', () => {
    send({ id: '', ev: document.visibilityState === 'visible' ? 'active' : 'inactive' });
  });

  let last = viewport(host);
  let timer = null;
  addEventListener('resize', () => {
    clearTimeout(timer);
    timer = setTimeout(() => {
      const now = viewport(host);
      if (now.w === last.w && now.h === last.h) return;
      last = now;
      send({ id: '', ev: 'viewport', ...now });
    }, RESIZE_SETTLE_MS);
  });

  darkQuery().addEventListener('change', (event) => send({ id: '', ev: 'appearance', dark: event.matches }));
}
