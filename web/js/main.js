import { runCalls } from './calls.js';
import { Connection } from './connection.js';
import { launchOptions, watchEnvironment } from './environment.js';
import { paths, postJSON } from './protocol.js';
import { Tree } from './tree.js';

const host = document.getElementById('app');

// On a phone a tap never moves focus away from the field being typed into:
// the app's own keypad types into it. Only fields take focus from a press.
host.addEventListener('mousedown', (event) => {
  const { target } = event;
  // A press on a scroll bar lies outside the element's client box; it must
  // keep dragging the bar.
  const scrolls = target.scrollHeight > target.clientHeight || target.scrollWidth > target.clientWidth;
  const onScrollBar =
    scrolls && target.clientWidth > 0 && (event.offsetX > target.clientWidth || event.offsetY > target.clientHeight);
  if (!onScrollBar && !target.closest('input, textarea, select, [contenteditable]')) event.preventDefault();
});

function showFailure() {
  const box = document.createElement('div');
  box.className = 'failure';
  const text = document.createElement('p');
  text.textContent = 'The app could not be started.';
  const retry = document.createElement('button');
  retry.type = 'button';
  retry.textContent = 'Try again';
  retry.addEventListener('click', () => location.reload());
  box.append(text, retry);
  host.replaceChildren(box);
  host.removeAttribute('aria-busy');
}

async function start() {
  let launched;
  try {
    launched = await postJSON(paths.launch, launchOptions(host));
  } catch (error) {
    console.error('launch failed', error);
    showFailure();
    return;
  }

  let connection = null;
  const send = (event, hooks) => connection?.send(event, hooks);
  const tree = new Tree(host, {
    send,
    acked: () => connection?.acked ?? 0,
    mismatch: (why) => {
      console.warn('tree mismatch:', why);
      connection?.resync();
    },
  });

  connection = new Connection({
    instance: launched.instance,
    v: launched.v,
    applyBatch: (batch) => {
      tree.applyOps(batch.ops);
      runCalls(tree, batch.calls, send);
    },
    applySnapshot: (snapshot) => tree.load(snapshot),
    // The instance is gone (the server restarted, or the page slept past its
    // grace period): a reload is a new app start.
    unknownInstance: () => location.reload(),
  });

  tree.load(launched.snapshot);
  host.removeAttribute('aria-busy');
  connection.openStream();
  watchEnvironment(host, send);
}

start();
