import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { browserSuite, screenshot, textOf } from './harness.mjs';
import { app, children, node, ref, set } from './nodes.mjs';

const env = browserSuite();

describe('a launch snapshot', () => {
  test('draws labels, buttons, fields, the toolbar and tabs', async () => {
    env.fixture.onLaunch = () => ({ v: 1, snapshot: app() });
    const { page, problems } = await env.open();
    await page.waitForSelector('.w-field');
    await screenshot(page, 'input-screen');

    assert.equal(await textOf(page, 'fill-label'), 'Fill in your given numbers:');
    assert.equal(await page.locator('[data-id=toolbar] > .toolbar-bar > .toolbar-title').textContent(), 'AC Method');
    assert.equal(await page.getByTestId('menu').getAttribute('aria-label'), 'Menu');
    assert.equal(await page.getByTestId('key-π').textContent(), 'π');
    assert.equal(await page.locator('input').count(), 3);
    assert.equal(await page.getByTestId('field-a').getAttribute('inputmode'), 'none');
    assert.deepEqual(await page.getByRole('tab').allTextContents(), ['Input', 'Result']);
    assert.equal(await page.getByRole('tab', { selected: true }).textContent(), 'Input');

    // Touch targets are at least 44 px in both directions.
    for (const testid of ['menu', 'key-7', 'toolbarRemoveButton', 'tab-input']) {
      const box = await page.getByTestId(testid).boundingBox();
      assert.ok(box.width >= 44 && box.height >= 44, `${testid} is ${box.width}×${box.height}`);
    }
    // The indicator sits under the selected tab.
    const indicator = await page.locator('.tabs-indicator').boundingBox();
    const tab = await page.getByTestId('tab-input').boundingBox();
    assert.ok(Math.abs(indicator.x - tab.x) < 1 && Math.abs(indicator.width - tab.width) < 1);
    assert.deepEqual(problems, []);
  });

  test('tabs slide to the page the server selects and move the indicator under its button', async () => {
    const { fixture } = env;
    fixture.onLaunch = () => ({ v: 1, snapshot: app() });
    const { page } = await env.open();
    await fixture.waitFor(() => fixture.streams.length, { what: 'the stream' });
    fixture.push(fixture.batch([set('tabs', { selected: 1 })]));
    await page.waitForFunction(() => document.querySelector('[role=tab][aria-selected=true]')?.textContent === 'Result');
    await page.waitForFunction(() => document.getAnimations().length === 0);
    const placed = await page.evaluate(() => {
      const box = (selector) => document.querySelector(selector).getBoundingClientRect();
      return {
        solutionLeft: box('[data-id=solution]').left,
        inputLeft: box('[data-id=input]').left,
        inputInert: document.querySelector('[data-id=input]').inert,
        indicatorLeft: box('.tabs-indicator').left,
        tabLeft: box('[data-testid=tab-result]').left,
      };
    });
    assert.deepEqual(placed, { solutionLeft: 0, inputLeft: -390, inputInert: true, indicatorLeft: placed.tabLeft, tabLeft: 195 });
  });
});

describe('taps', () => {
  test('report tap with the tapped node id, counting seq and carrying v', async () => {
    const { fixture } = env;
    fixture.onLaunch = () => ({ v: 1, snapshot: app() });
    // Alerts are presented as the app presents them: in a see-through modal.
    const alert = node('modal', 'alert/modal', { style: 'overFullScreen', transition: 'crossDissolve' }, [
      node('alert', 'alert', { title: 'Delete everything?', message: 'This cannot be undone.' }, [
        node('button', 'alert/cancel', { title: 'Cancel', cls: 'cancel' }),
        node('button', 'alert/ok', { title: 'Delete', cls: 'destructive', a11y: 'alert-ok' }),
      ]),
    ]);
    const { page, problems } = await env.open();
    await fixture.waitFor(() => fixture.streams.length, { what: 'the stream' });

    // Each step taps something; some first change the screen through the
    // stream, which raises v.
    const steps = [
      { tap: () => page.getByTestId('key-7').click(), id: 'input/key:7', v: 1 },
      { tap: () => page.getByTestId('tab-result').click(), id: 'tabs/tab:1', v: 1 },
      {
        push: { v: 2, ops: [set('input/key:8', { enabled: false })] },
        ready: '[data-testid="key-8"]:disabled',
        // A disabled button sends nothing: the next event is the next tap.
        tap: async () => {
          await page.getByTestId('key-8').click({ force: true });
          await page.getByTestId('key-9').click();
        },
        id: 'input/key:9',
        v: 2,
      },
      {
        push: { v: 3, ops: [set('drawer', { open: true })] },
        ready: '.w-drawer.open',
        tap: () => page.getByTestId('menu-history').click(),
        id: 'menu/history',
        v: 3,
      },
      // The scrim, right of the open panel.
      { tap: () => page.mouse.click(370, 400), id: 'drawer/scrim', v: 3, shot: 'drawer-open' },
      {
        push: { v: 4, ops: [set('drawer', { open: false }), children('window', [ref('drawer'), alert])] },
        ready: '.w-drawer:not(.open) ~ .w-modal .alert-box',
        tap: () => page.getByTestId('alert-ok').click(),
        id: 'alert/ok',
        v: 4,
        shot: 'alert',
      },
    ];
    for (const [index, step] of steps.entries()) {
      if (step.push) {
        fixture.push(step.push);
        await page.waitForSelector(step.ready);
      }
      if (step.shot) await screenshot(page, step.shot);
      await step.tap();
      const event = await fixture.waitFor(() => fixture.events[index], { what: `event ${index + 1}` });
      assert.deepEqual(event, { seq: index + 1, v: step.v, id: step.id, ev: 'tap' });
    }
    assert.deepEqual(problems, []);
  });
});

describe('presented screens', () => {
  const sheet = node('modal', 'sheet', { style: 'formSheet', transition: 'coverVertical' }, [
    node('stack', 'sheet/content', { axis: 'v', cls: 'pad', spacing: 12 }, [
      node('label', 'sheet/title', { text: 'Privacy', font: ['Avenir-Heavy', 22] }),
      node('label', 'sheet/text', { text: 'We keep your calculations on this device.' }),
      node('button', 'sheet/ok', { title: 'Accept', style: 'flat', bg: '#38786bff', titleColor: '#ffffffff', a11y: 'sheet-ok' }),
    ]),
  ]);
  const cases = [
    { name: 'on a phone, a form sheet fills the screen', viewport: { width: 390, height: 844 }, box: { x: 0, y: 0, width: 390, height: 844 } },
    { name: 'on a wide screen, a form sheet is a centred card', viewport: { width: 1280, height: 900 }, box: { x: 370, y: 140, width: 540, height: 620 } },
  ];
  for (const { name, viewport, box } of cases) {
    test(`${name}, and leaves when the server removes it`, async () => {
      const { fixture } = env;
      fixture.onLaunch = () => ({ v: 1, snapshot: app({ overlays: [sheet] }) });
      const { page } = await env.open({ viewport, waitFor: '.modal-sheet .w-button' });
      await page.waitForFunction(() => document.getAnimations().every((animation) => animation.playState === 'finished'));
      await screenshot(page, `sheet-${viewport.width}`);
      assert.deepEqual(await page.locator('.modal-sheet').boundingBox(), box);

      await page.getByTestId('sheet-ok').click();
      await fixture.waitFor(() => fixture.eventsOf('tap')[0]?.id === 'sheet/ok', { what: 'the tap' });
      fixture.push(fixture.batch([children('window', [ref('drawer')])]));
      await page.waitForSelector('.w-modal', { state: 'detached' });
      assert.equal(await page.locator('[data-id="sheet/ok"]').count(), 0);
    });
  }
});
