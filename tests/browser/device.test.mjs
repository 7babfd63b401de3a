import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { browserSuite, PHONE, screenshot } from './harness.mjs';
import { app, node, set } from './nodes.mjs';

const env = browserSuite();

describe('launch', () => {
  const cases = [
    {
      name: 'a German phone in dark mode',
      context: { locale: 'de-DE', colorScheme: 'dark', viewport: PHONE },
      launch: { language: 'de', appearance: 'dark', idiom: 'phone', viewport: { w: 390, h: 844 } },
    },
    {
      name: 'a wide desktop window, where the app keeps a phone-wide column',
      context: { locale: 'en-US', colorScheme: 'light', viewport: { width: 1280, height: 900 } },
      launch: { language: 'en', appearance: 'light', idiom: 'pad', viewport: { w: 480, h: 900 } },
    },
  ];
  for (const { name, context, launch } of cases) {
    test(`tells the server about ${name}`, async () => {
      env.fixture.onLaunch = () => ({ v: 1, snapshot: app() });
      await env.open(context);
      assert.deepEqual(env.fixture.launches, [launch]);
    });
  }
});

describe('appearance', () => {
  test('the window dark flag themes the page, and a changed preference is reported', async () => {
    const { fixture } = env;
    fixture.onLaunch = () => ({ v: 1, snapshot: app({ dark: true }) });
    const { page } = await env.open({ colorScheme: 'dark' });
    assert.equal(await page.evaluate(() => document.documentElement.className), 'dark');
    const background = () => page.locator('[data-id=toolbar] > .toolbar-content').evaluate((el) => getComputedStyle(el).backgroundColor);
    assert.equal(await background(), 'rgb(0, 0, 0)');
    await page.waitForSelector('.w-field');
    await screenshot(page, 'input-screen-dark');

    await page.emulateMedia({ colorScheme: 'light' });
    const reported = await fixture.waitFor(() => fixture.eventsOf('appearance')[0], { what: 'the appearance event' });
    assert.deepEqual(reported, { seq: 1, v: 1, id: '', ev: 'appearance', dark: false });

    fixture.push(fixture.batch([set('window', { dark: false })]));
    await page.waitForFunction(() => document.documentElement.className === 'light');
    assert.equal(await background(), 'rgb(255, 255, 255)');
  });

  test('a resized page reports its new size once it settles', async () => {
    const { fixture } = env;
    fixture.onLaunch = () => ({ v: 1, snapshot: app() });
    const { page } = await env.open();
    await page.setViewportSize({ width: 430, height: 700 });
    const reported = await fixture.waitFor(() => fixture.eventsOf('viewport').at(-1), { what: 'the viewport event' });
    assert.deepEqual(reported, { seq: reported.seq, v: 1, id: '', ev: 'viewport', w: 430, h: 700 });
  });
});

describe('calls', () => {
  test('run in the browser and answer with their request id', async () => {
    const { fixture } = env;
    const toast = node('label', 'toast', { text: 'Saved', a11y: 'toast', frame: { x: 20, y: 700, w: 350, h: 40 } });
    fixture.onLaunch = () => ({ v: 1, snapshot: node('window', 'window', {}, [node('view', 'screen', {}, [toast])]) });
    const { page, context } = await env.open();
    const opened = [];
    context.on('page', (popup) => opened.push(popup));
    await fixture.waitFor(() => fixture.streams.length, { what: 'the stream' });

    const cases = [
      { call: 'animate', id: 'toast', args: { prop: 'alpha', to: 0.25, duration: 0.2, delay: 0.05, curve: 'easeOut' }, ok: true, value: {} },
      { call: 'animate', id: 'nothing', args: { prop: 'alpha', to: 0 }, ok: false, value: { error: 'unknownWidget' } },
      { call: 'openURL', args: { url: `${fixture.url}/elsewhere` }, ok: true, value: {} },
      { call: 'openURL', args: { url: 'javascript:alert(1)' }, ok: false, value: { error: 'badURL' } },
      { call: 'shake', args: {}, ok: false, value: { error: 'unknownCall' } },
    ];
    fixture.push(fixture.batch([], cases.map(({ call, id, args }, i) => ({ call, req: i + 1, ...(id ? { id } : {}), args }))));
    await fixture.waitFor(() => fixture.eventsOf('result').length === cases.length, { what: 'every result' });
    const results = Object.fromEntries(fixture.eventsOf('result').map((r) => [r.req, r]));
    for (const [i, { call, id = '', ok, value }] of cases.entries()) {
      assert.deepEqual(results[i + 1], { seq: results[i + 1].seq, v: 2, id, ev: 'result', req: i + 1, ok, value }, call);
    }
    assert.equal(await page.getByTestId('toast').evaluate((el) => getComputedStyle(el).opacity), '0.25');
    await fixture.waitFor(() => opened.length, { what: 'the opened page' });
    assert.deepEqual(
      opened.map((popup) => popup.url()),
      [`${fixture.url}/elsewhere`],
    );
  });
});
