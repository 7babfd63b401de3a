import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { browserSuite, screenshot } from './harness.mjs';
import { node, rows, set } from './nodes.mjs';

const env = browserSuite();

const OVERSCAN = 6;

function cell(i, header) {
  return node('view', `list/row:${i}`, { cls: 'list-row', bg: header ? '#f2f2f7ff' : null }, [
    node('label', `list/row:${i}/text`, { text: header ? `Section ${i / 25}` : `row ${i}` }),
  ]);
}

// The server's side of a table: it sends cells for the reported range plus
// a margin and drops those that fell out of it, as the app's table does.
function tableServer(fixture, heights, { header = () => false } = {}) {
  const held = new Set();
  const screen = node('window', 'window', {}, [
    node('view', 'screen', {}, [node('table', 'list', { count: heights.length, heights, a11y: 'list' })]),
  ]);
  fixture.onLaunch = () => ({ v: 1, snapshot: screen });
  fixture.onEvent = (event) => {
    if (event.ev !== 'visible') return { v: fixture.v };
    const from = Math.max(0, event.first - OVERSCAN);
    const to = Math.min(heights.length - 1, event.last + OVERSCAN);
    const drop = [...held].filter((i) => i < from || i > to);
    drop.forEach((i) => held.delete(i));
    const items = [];
    for (let i = from; i <= to; i++) {
      if (!held.has(i)) items.push({ i, node: cell(i, header(i)) });
      held.add(i);
    }
    return fixture.batch([rows('list', items, drop)]);
  };
}

// How many cells the document holds, how tall the spacer is, and whether
// the cell of item `i` is inside the table's box.
const tableState = (page, i = 0) =>
  page.getByTestId('list').evaluate((table, i) => {
    const box = table.getBoundingClientRect();
    const row = table.querySelector(`.table-row[data-i="${i}"]`)?.getBoundingClientRect();
    return {
      rowsInDocument: table.querySelectorAll('.table-row').length,
      spacer: table.querySelector('.table-body').offsetHeight,
      clientHeight: table.clientHeight,
      onScreen: Boolean(row && row.bottom > box.top && row.top < box.bottom),
    };
  }, i);

// Waits until the list has stopped moving: a wheel scroll glides on for a
// while, and a range read mid-glide is stale a moment later.
async function scrollSettled(page) {
  let last = -1;
  for (let stableFor = 0; stableFor < 3; ) {
    await page.waitForTimeout(80);
    const now = await page.getByTestId('list').evaluate((t) => t.scrollTop);
    stableFor = now === last ? stableFor + 1 : 0;
    last = now;
  }
}

describe('a table of 50,000 items', () => {
  test('keeps only the cells near the screen and reports the visible range wherever it scrolls', async () => {
    const { fixture } = env;
    const count = 50000;
    const heights = Array.from({ length: count }, (_, i) => (i % 25 === 0 ? 30 : i % 3 === 0 ? 60 : 44));
    const tops = [0];
    for (const height of heights) tops.push(tops.at(-1) + height);
    const itemAt = (y) => tops.findLastIndex((top, i) => top <= y && i < count);
    tableServer(fixture, heights, { header: (i) => i % 25 === 0 });

    const { page, problems } = await env.open();
    const first = await fixture.waitFor(() => fixture.eventsOf('visible')[0], { what: 'the first visible report' });
    const height = (await tableState(page)).clientHeight;
    assert.deepEqual({ first: first.first, last: first.last }, { first: 0, last: itemAt(height - 1) });
    assert.equal((await tableState(page)).spacer, tops[count]);

    // Each way of moving, and the item that must then be first on screen.
    const moves = [
      { name: 'scrolled to the middle', move: () => page.getByTestId('list').evaluate((t, y) => (t.scrollTop = y), tops[25000] + 10), first: 25000 },
      {
        name: 'wheeled down',
        move: async () => {
          await page.mouse.move(200, 400);
          for (let i = 0; i < 10; i++) await page.mouse.wheel(0, 120);
        },
        beyond: 25000,
      },
      {
        name: 'scrollTo call',
        move: () => fixture.push(fixture.batch([], [{ call: 'scrollTo', req: 41, id: 'list', args: { i: 31234, animated: false } }])),
        first: 31234,
      },
      { name: 'scrolled to the end', move: () => page.getByTestId('list').evaluate((t) => (t.scrollTop = t.scrollHeight)), last: count - 1 },
    ];
    for (const { name, move, ...expected } of moves) {
      const reports = fixture.eventsOf('visible').length;
      await move();
      // A wheel scroll may still be gliding: the report that counts is the
      // one for where the list came to rest.
      await scrollSettled(page);
      let want;
      const report = await fixture.waitFor(
        async () => {
          const scrollTop = await page.getByTestId('list').evaluate((t) => t.scrollTop);
          want = { first: itemAt(scrollTop), last: itemAt(scrollTop + height - 1) };
          return fixture.eventsOf('visible').slice(reports).find((e) => e.first === want.first && e.last === want.last);
        },
        { what: `the visible range after ${name}` },
      );
      assert.equal(report.id, 'list');
      if (expected.first) assert.equal(want.first, expected.first, name);
      if (expected.last) assert.equal(want.last, expected.last, name);
      if (expected.beyond) assert.ok(want.first > expected.beyond, name);
      const label = want.first % 25 === 0 ? `Section ${want.first / 25}` : `row ${want.first}`;
      await page.waitForFunction(
        ([i, text]) => document.querySelector(`.table-row[data-i="${i}"]`)?.textContent === text,
        [want.first, label],
      );
      const shown = await tableState(page, want.first);
      assert.ok(shown.onScreen, `${name}: item ${want.first} is on screen`);
      assert.ok(shown.rowsInDocument < 100, `${name}: ${shown.rowsInDocument} rows in the document`);
      await screenshot(page, `table-${name.replaceAll(' ', '-')}`);
    }
    const result = fixture.eventsOf('result')[0];
    assert.deepEqual(result, { seq: result.seq, v: result.v, id: 'list', ev: 'result', req: 41, ok: true, value: {} });
    const ranges = fixture.eventsOf('visible').map((e) => `${e.first}-${e.last}`);
    assert.ok(ranges.every((range, i) => range !== ranges[i - 1]), 'a range is reported only when it changed');
    assert.deepEqual(problems, []);
  });
});

describe('table rows', () => {
  test('report taps, and in editing mode deletes and moves', async () => {
    const { fixture } = env;
    tableServer(fixture, Array(10).fill(60));
    const { page } = await env.open();
    await page.waitForSelector('.table-row[data-i="9"]');

    await page.locator('.table-row[data-i="2"]').click();
    await fixture.waitFor(() => fixture.eventsOf('rowTap').length, { what: 'the row tap' });

    const editable = Array.from({ length: 10 }, (_, i) => ({ i, node: cell(i), deletable: true, movable: true }));
    fixture.push(fixture.batch([set('list', { editing: true }), rows('list', editable)]));
    await page.waitForSelector('.w-table.editing .table-row[data-i="3"] .row-delete');
    await screenshot(page, 'table-editing');

    await page.locator('.table-row[data-i="3"] .row-delete').click();
    // Row 1's handle dragged down by a bit over two rows lands on item 3.
    const handle = await page.locator('.table-row[data-i="1"] .row-handle').boundingBox();
    await page.mouse.move(handle.x + handle.width / 2, handle.y + handle.height / 2);
    await page.mouse.down();
    for (let dy = 10; dy <= 130; dy += 10) await page.mouse.move(handle.x + handle.width / 2, handle.y + handle.height / 2 + dy);
    await page.mouse.up();

    await fixture.waitFor(() => fixture.eventsOf('rowMove').length, { what: 'the move' });
    const sent = fixture.events.filter((e) => e.ev.startsWith('row')).map(({ seq, v, ...rest }) => rest);
    assert.deepEqual(sent, [
      { id: 'list', ev: 'rowTap', i: 2 },
      { id: 'list', ev: 'rowDelete', i: 3 },
      { id: 'list', ev: 'rowMove', from: 1, to: 3 },
    ]);
  });
});
