import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { browserSuite, screenshot } from './harness.mjs';
import { app, field, inputPage, set } from './nodes.mjs';

const env = browserSuite();

// The server's side of a field: it applies edits in code points and answers
// with the new text and caret, as the app does. `hold` keeps answers back
// until the test lets them go.
function fieldServer(fixture, text) {
  const server = { text: [...text], sel: [text.length, text.length], gate: null };
  fixture.onEvent = async (event) => {
    if (server.gate) await server.gate;
    if (event.ev === 'select') server.sel = event.sel;
    if (event.ev !== 'edit') return { v: fixture.v };
    server.text.splice(event.start, event.end - event.start, ...event.text);
    const caret = event.start + [...event.text].length;
    server.sel = [caret, caret];
    return fixture.batch([set('input/a', { text: server.text.join(''), sel: server.sel })]);
  };
  server.hold = () => {
    let release;
    server.gate = new Promise((resolve) => (release = resolve));
    return () => {
      server.gate = null;
      release();
    };
  };
  return server;
}

const inputState = (page) =>
  page.getByTestId('field-a').evaluate((input) => ({ value: input.value, start: input.selectionStart, end: input.selectionEnd }));

describe('a field without the system keyboard', () => {
  test('sends typed keys as code-point edits and shows only what the server answers', async () => {
    const { fixture } = env;
    // "😀" is two UTF-16 units but one code point.
    fixture.onLaunch = () => ({
      v: 1,
      snapshot: app({ pages: [inputPage({ fields: [field('a', { text: '😀12', sel: [3, 3], focused: true }), field('b'), field('c')] })] }),
    });
    const server = fieldServer(fixture, '😀12');
    const { page, problems } = await env.open();
    const input = page.getByTestId('field-a');
    await page.waitForFunction(() => document.activeElement?.dataset.testid === 'field-a');
    assert.equal(await input.getAttribute('inputmode'), 'none');
    assert.deepEqual(await inputState(page), { value: '😀12', start: 4, end: 4 });

    const release = server.hold();
    await page.keyboard.type('π');
    const edit = await fixture.waitFor(() => fixture.eventsOf('edit')[0], { what: 'the edit' });
    assert.deepEqual(edit, { seq: edit.seq, v: 1, id: 'input/a', ev: 'edit', start: 3, end: 3, text: 'π' });
    assert.equal((await inputState(page)).value, '😀12', 'the text waits for the server');
    release();
    await page.waitForFunction(() => document.activeElement.value === '😀12π');
    assert.deepEqual(await inputState(page), { value: '😀12π', start: 5, end: 5 });

    // Each case: keys pressed, then the event the server must get and what
    // the field shows afterwards.
    const cases = [
      { keys: ['Backspace'], event: { ev: 'edit', start: 3, end: 4, text: '' }, shows: { value: '😀12', start: 4, end: 4 } },
      { keys: ['ArrowLeft', 'ArrowLeft'], event: { ev: 'select', sel: [1, 1] }, shows: { value: '😀12', start: 2, end: 2 } },
      { keys: ['x'], event: { ev: 'edit', start: 1, end: 1, text: 'x' }, shows: { value: '😀x12', start: 3, end: 3 } },
      { keys: ['Home', 'Shift+ArrowRight'], event: { ev: 'select', sel: [0, 1] }, shows: { value: '😀x12', start: 0, end: 2 } },
      { keys: ['Delete'], event: { ev: 'edit', start: 0, end: 1, text: '' }, shows: { value: 'x12', start: 0, end: 0 } },
    ];
    for (const { keys, event, shows } of cases) {
      const count = fixture.events.length;
      for (const key of keys) await page.keyboard.press(key);
      await fixture.waitFor(
        () => fixture.events.slice(count).some((sent) => sent.ev === event.ev && JSON.stringify(sent.sel ?? sent.text) === JSON.stringify(event.sel ?? event.text)),
        { what: `${keys.join(' ')} → ${JSON.stringify(event)}` },
      );
      const last = fixture.events.filter((sent) => sent.ev === event.ev).at(-1);
      const { seq, v, id, ...rest } = last;
      assert.deepEqual(rest, event, keys.join(' '));
      await page.waitForFunction(
        ({ value, start }) => document.activeElement.value === value && document.activeElement.selectionStart === start,
        shows,
      );
      assert.deepEqual(await inputState(page), shows, keys.join(' '));
    }
    await screenshot(page, 'field-typed');
    assert.deepEqual(problems, []);
  });

  test('keeps the caret the person moved while an edit was on its way', async () => {
    const { fixture } = env;
    fixture.onLaunch = () => ({
      v: 1,
      snapshot: app({ pages: [inputPage({ fields: [field('a', { text: '12', sel: [2, 2], focused: true }), field('b'), field('c')] })] }),
    });
    const server = fieldServer(fixture, '12');
    const { page } = await env.open();
    await page.waitForFunction(() => document.activeElement?.dataset.testid === 'field-a');
    const release = server.hold();
    await page.keyboard.type('x');
    await fixture.waitFor(() => fixture.events.length, { what: 'the edit' });
    await page.keyboard.press('ArrowLeft');
    release();
    await fixture.waitFor(() => fixture.eventsOf('select').length, { what: 'the select' });
    assert.deepEqual(
      fixture.events.map(({ seq, v, id, ...rest }) => rest),
      [
        { ev: 'edit', start: 2, end: 2, text: 'x' },
        { ev: 'select', sel: [1, 1] },
      ],
    );
    assert.deepEqual(await inputState(page), { value: '12x', start: 1, end: 1 });
  });

  // Edits the browser makes without a cancellable beforeinput: the field
  // undoes them and sends one edit instead.
  const unasked = [
    {
      name: 'a finished composition (IME)',
      act: async (page) => {
        const client = await page.context().newCDPSession(page);
        await client.send('Input.imeSetComposition', { text: 'n', selectionStart: 1, selectionEnd: 1 });
        await client.send('Input.imeSetComposition', { text: 'ni', selectionStart: 2, selectionEnd: 2 });
        await client.send('Input.insertText', { text: '你' });
      },
      edit: { start: 1, end: 1, text: '你' },
      value: '1你2',
    },
    {
      name: 'a script inserting text',
      act: (page) => page.evaluate(() => document.execCommand('insertText', false, '😀9')),
      edit: { start: 1, end: 1, text: '😀9' },
      value: '1😀92',
    },
  ];
  for (const { name, act, edit, value } of unasked) {
    test(`sends ${name} as one edit`, async () => {
      const { fixture } = env;
      fixture.onLaunch = () => ({
        v: 1,
        snapshot: app({ pages: [inputPage({ fields: [field('a', { text: '12', sel: [1, 1], focused: true }), field('b'), field('c')] })] }),
      });
      const server = fieldServer(fixture, '12');
      const { page } = await env.open();
      await page.waitForFunction(() => document.activeElement?.dataset.testid === 'field-a');
      const release = server.hold();
      await act(page);
      await fixture.waitFor(() => fixture.events.length, { what: 'the edit' });
      assert.equal((await inputState(page)).value, '12', 'the text waits for the server');
      release();
      await page.waitForFunction((value) => document.activeElement.value === value, value);
      assert.deepEqual(
        fixture.events.map(({ ev, start, end, text }) => ({ ev, start, end, text })),
        [{ ev: 'edit', ...edit }],
      );
    });
  }

  test('keeps focus while keypad keys are tapped and reports focus moving to another field', async () => {
    const { fixture } = env;
    fixture.onLaunch = () => ({ v: 1, snapshot: app() });
    const { page } = await env.open();
    await page.getByTestId('field-a').click();
    await page.getByTestId('key-7').click();
    await page.getByTestId('field-b').click();
    await fixture.waitFor(() => fixture.events.some((event) => event.ev === 'focus' && event.id === 'input/b'), { what: 'focus on b' });
    assert.deepEqual(
      fixture.events.filter((event) => event.ev !== 'select').map(({ id, ev }) => `${ev} ${id}`),
      ['focus input/a', 'tap input/key:7', 'blur input/a', 'focus input/b'],
    );
  });
});
