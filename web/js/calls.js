import { reducedMotion } from './style.js';

// Browser-side operations the server asks for. Each answers with a result
// event carrying the call's request id.
const handlers = {
  async animate(tree, call) {
    const widget = tree.find(call.id);
    if (!widget) return refuse('unknownWidget');
    const args = call.args ?? {};
    if (args.prop !== 'alpha' || typeof args.to !== 'number') return refuse('badArguments');
    const el = widget.el;
    const from = getComputedStyle(el).opacity;
    const seconds = (value) => (typeof value === 'number' && value > 0 ? value * 1000 : 0);
    const animation = el.animate([{ opacity: from }, { opacity: String(args.to) }], {
      // Reduced motion keeps the timing of what happens, not the motion.
      duration: reducedMotion() ? 0 : seconds(args.duration),
      delay: seconds(args.delay),
      easing: args.curve === 'easeOut' ? 'ease-out' : 'linear',
      fill: 'forwards',
    });
    await animation.finished;
    el.style.opacity = String(args.to);
    animation.cancel();
    return { ok: true, value: {} };
  },

  scrollTo(tree, call) {
    const widget = tree.find(call.id);
    if (typeof widget?.scrollToItem !== 'function') return refuse('unknownWidget');
    const args = call.args ?? {};
    return widget.scrollToItem(args.i, args.animated === true) ? { ok: true, value: {} } : refuse('badArguments');
  },

  openURL(tree, call) {
    let url;
    try {
      url = new URL(String(call.args?.url ?? ''));
    } catch {
      return refuse('badURL');
    }
    if (url.protocol !== 'http:' && url.protocol !== 'https:') return refuse('badURL');
    window.open(url.href, '_blank', 'noopener,noreferrer');
    return { ok: true, value: {} };
  },
};

function refuse(error) {
  return { ok: false, value: { error } };
}

export function runCalls(tree, calls, send) {
  for (const call of Array.isArray(calls) ? calls : []) {
    const handler = Object.hasOwn(handlers, call?.call) ? handlers[call.call] : null;
    Promise.resolve()
      .then(() => (handler ? handler(tree, call) : refuse('unknownCall')))
      .catch((error) => {
        console.warn('call failed', call?.call, error);
        return refuse('failed');
      })
      .then(({ ok, value }) => send({ id: typeof call?.id === 'string' ? call.id : '', ev: 'result', req: call?.req, ok, value }));
  }
}
