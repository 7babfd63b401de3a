import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { browserSuite } from './harness.mjs';
import { children, node, ref, rows, set } from './nodes.mjs';

const env = browserSuite();

// A small screen whose parts each kind of op changes.
function screen(status = 'one') {
  return node('window', 'window', {}, [
    node('view', 'screen', {}, [
      node('label', 'status', { text: status, a11y: 'status' }),
      node('label', 'extra', { text: '', a11y: 'extra' }),
      node('view', 'box', { a11y: 'box' }, [node('label', 'A', { text: 'A' })]),
      node('table', 'list', { count: 3, heights: [40, 40, 40], frame: { x: 0, y: 200, w: 390, h: 200 } }),
      node('button', 'go', { title: 'Go', a11y: 'go' }),
    ]),
  ]);
}

const state = (page) =>
  page.evaluate(() => ({
    status: document.querySelector('[data-testid=status]').textContent,
    extra: document.querySelector('[data-testid=extra]').textContent,
    box: [...document.querySelector('[data-testid=box]').children].map((el) => el.textContent),
    rows: [...document.querySelectorAll('.table-row')].map((el) => `${el.dataset.i}:${el.textContent}`),
  }));

// Resolves once the page's EventSource has been handed `count` messages.
async function streamMessages(page) {
  const client = await page.context().newCDPSession(page);
  await client.send('Network.enable');
  let seen = 0;
  const waiting = [];
  client.on('Network.eventSourceMessageReceived', () => {
    seen += 1;
    for (const waiter of waiting.filter((w) => w.count <= seen)) waiter.resolve();
  });
  return (count) => (seen >= count ? Promise.resolve() : new Promise((resolve) => waiting.push({ count, resolve })));
}

describe('batches', () => {
  test('apply in v order when a stream batch overtakes an event answer', async () => {
    const { fixture } = env;
    fixture.onLaunch = () => ({ v: 1, snapshot: screen() });
    let release;
    const answered = new Promise((resolve) => (release = resolve));
    fixture.onEvent = async () => {
      await answered;
      return {
        v: 2,
        ops: [
          children('box', [ref('A'), node('label', 'B', { text: 'B' })]),
          set('status', { text: 'two' }),
          rows('list', [{ i: 0, node: node('label', 'r0', { text: 'zero' }) }]),
        ],
        calls: [],
      };
    };
    const { page } = await env.open();
    const received = await streamMessages(page);
    await fixture.waitFor(() => fixture.streams.length, { what: 'the stream' });

    await page.getByTestId('go').click();
    await fixture.waitFor(() => fixture.events.length, { what: 'the tap' });
    fixture.push({
      v: 3,
      ops: [
        children('box', [ref('B')]),
        set('status', { text: 'three' }),
        rows('list', [{ i: 1, node: node('label', 'r1', { text: 'one' }) }], [0]),
      ],
      calls: [],
    });
    await received(1);
    assert.deepEqual(await state(page), { status: 'one', extra: '', box: ['A'], rows: [] }, 'v3 waits for v2');

    release();
    await page.waitForFunction(() => document.querySelector('[data-testid=status]').textContent === 'three');
    assert.deepEqual(await state(page), { status: 'three', extra: '', box: ['B'], rows: ['1:one'] });
    assert.equal(fixture.snapshotRequests, 0);
  });

  const triggers = [
    { name: 'a batch stays missing', trigger: (fixture) => fixture.push({ v: 3, ops: [set('status', { text: 'after the gap' })] }), streams: [1] },
    // After a resync the page listens again from the snapshot's v.
    { name: 'the stream says resync', trigger: (fixture) => fixture.pushRaw('resync'), streams: [1, 5] },
  ];
  for (const { name, trigger, streams } of triggers) {
    test(`a snapshot replaces the tree when ${name}, and batches up to its v are dropped`, async () => {
      const { fixture } = env;
      fixture.onLaunch = () => ({ v: 1, snapshot: screen() });
      fixture.onSnapshot = () => ({ v: 5, snapshot: screen('from the snapshot') });
      const { page } = await env.open();
      await fixture.waitFor(() => fixture.streams.length, { what: 'the stream' });

      trigger(fixture);
      await fixture.waitFor(() => fixture.snapshotRequests === 1, { what: 'the snapshot request' });
      await page.waitForFunction(() => document.querySelector('[data-testid=status]').textContent === 'from the snapshot');

      fixture.push({ v: 4, ops: [set('extra', { text: 'stale' })] });
      fixture.push({ v: 6, ops: [set('status', { text: 'fresh' })] });
      await page.waitForFunction(() => document.querySelector('[data-testid=status]').textContent === 'fresh');
      assert.equal((await state(page)).extra, '');
      assert.equal(fixture.snapshotRequests, 1);
      await fixture.waitFor(() => fixture.streamRequests.length === streams.length, { what: 'the streams' });
      assert.deepEqual(fixture.streamRequests, streams);
    });
  }
});

describe('the stream', () => {
  test('reconnects after a drop asking only for batches after the applied v', async () => {
    const { fixture } = env;
    fixture.onLaunch = () => ({ v: 1, snapshot: screen() });
    const { page } = await env.open();
    await fixture.waitFor(() => fixture.streams.length, { what: 'the stream' });
    fixture.push({ v: 2, ops: [set('status', { text: 'two' })] });
    await page.waitForFunction(() => document.querySelector('[data-testid=status]').textContent === 'two');

    fixture.dropStreams();
    // Made while the page is away; the server's ring keeps it.
    fixture.push({ v: 3, ops: [set('status', { text: 'three' })] });
    await page.waitForFunction(() => document.querySelector('[data-testid=status]').textContent === 'three');
    assert.deepEqual(fixture.streamRequests, [1, 2]);
    assert.equal(fixture.snapshotRequests, 0);
  });
});

describe('the instance', () => {
  test('a page whose instance is unknown reloads and launches again', async () => {
    const { fixture } = env;
    fixture.onLaunch = () => ({ v: 1, snapshot: screen() });
    fixture.onEvent = (event) => (event.ev === 'tap' ? { status: 404, body: { error: 'unknownInstance' } } : { v: 1 });
    const { page } = await env.open();
    await page.getByTestId('go').click();
    await fixture.waitFor(() => fixture.launches.length === 2, { what: 'the second launch' });
    assert.equal(fixture.instance, 'instance-2');
  });
});
