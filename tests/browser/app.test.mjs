// The whole app in a browser: `acmethod serve` on a free loopback port with
// a fresh data directory, driven in Chromium at a phone viewport.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { PHONE, screenshot } from './harness.mjs';

const root = resolve(fileURLToPath(new URL('../..', import.meta.url)));
const binary = process.env.ACMETHOD_BINARY ?? join(root, 'build/release/acmethod');

async function startServer() {
  const dataDirectory = await mkdtemp(join(tmpdir(), 'acmethod-browser-'));
  const server = spawn(binary, ['serve', '--port', '0', '--data-dir', dataDirectory], {
    stdio: ['ignore', 'pipe', 'inherit'],
  });
  const url = await new Promise((resolveUrl, reject) => {
    let output = '';
    const timer = setTimeout(() => reject(new Error(`no address from acmethod serve: ${output}`)), 15000);
    server.stdout.on('data', (chunk) => {
      output += chunk;
      const found = output.match(/http:\/\/127\.0\.0\.1:\d+\//);
      if (found) {
        clearTimeout(timer);
        resolveUrl(found[0]);
      }
    });
    server.on('exit', (code) => reject(new Error(`acmethod serve exited with ${code}: ${output}`)));
  });
  return {
    url,
    dataDirectory,
    async stop() {
      const exited = new Promise((done) => server.once('exit', done));
      server.kill('SIGTERM');
      await exited;
      await rm(dataDirectory, { recursive: true, force: true });
    },
  };
}

describe('the app in a browser', () => {
  let server;
  let browser;

  before(async () => {
    server = await startServer();
    browser = await chromium.launch({
      executablePath: process.env.CHROMIUM_PATH ?? '/usr/bin/chromium',
      args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-background-networking',
        '--disable-component-update', '--no-first-run'],
    });
  });
  after(async () => {
    await browser?.close();
    await server?.stop();
  });

  // One browser context is one device: its cookie keeps its history.
  async function openDevice({ colorScheme = 'light' } = {}) {
    const context = await browser.newContext({ viewport: PHONE, colorScheme, locale: 'en-US', deviceScaleFactor: 1 });
    const page = await context.newPage();
    const problems = [];
    page.on('pageerror', (error) => problems.push(String(error)));
    page.on('console', (message) => {
      if (message.type() === 'error') problems.push(message.text());
    });
    await page.goto(server.url);
    await page.waitForSelector('[data-testid="key7"]');
    return { page, context, problems };
  }

  // The device's history as the command line lists it from the same store.
  async function listHistory(device) {
    const lister = spawn(binary, ['history', '--data-dir', server.dataDirectory, '--device', device, 'list']);
    let output = '';
    lister.stdout.on('data', (chunk) => { output += chunk; });
    await new Promise((done) => lister.on('exit', done));
    return output;
  }

  const key = (text) => ({ '-': 'keyMinus', '/': 'keyFraction', '.': 'keyPoint', 'π': 'keyPi', e: 'keyE', x: 'keyX' })[text] ?? `key${text}`;

  // Touches the field and presses the keys; the field shows what the
  // server typed once its answer is applied.
  async function type(page, field, text) {
    const before = await fieldValue(page, field);
    await page.click(`[data-testid="${field}TextField"]`);
    await page.$eval(`[data-testid="${field}TextField"]`, (input) => input.setSelectionRange(input.value.length, input.value.length));
    for (const character of text) await page.click(`[data-testid="${key(character)}"]`);
    if (text !== '-') {
      await page.waitForFunction(([selector, expected]) => document.querySelector(selector)?.value === expected,
        [`[data-testid="${field}TextField"]`, before + text]);
    }
  }

  async function fieldValue(page, field) {
    return page.inputValue(`[data-testid="${field}TextField"]`);
  }

  test('the shell: toolbar, tabs, keypad, and the menu drawer', async () => {
    const { page, context, problems } = await openDevice();
    await screenshot(page, 'app-input');
    assert.equal(await page.locator('.toolbar-title').first().textContent(), 'AC Method');
    assert.deepEqual(await page.locator('.tabs-strip button').allTextContents(), ['Input', 'Result']);
    assert.equal(await page.locator('.w-drawer.open').count(), 0);
    await page.click('[data-testid="toolbarMenuButton"]');
    await page.locator('.w-drawer.open').waitFor();
    await page.waitForTimeout(400);
    await screenshot(page, 'app-menu-open');
    await page.mouse.click(PHONE.width - 20, PHONE.height / 2);
    await page.waitForFunction(() => !document.querySelector('.w-drawer.open'));
    assert.deepEqual(problems, []);
    await context.close();
  });

  test('1, 5, 6 typed on the keypad give the typeset solution', async () => {
    const { page, context, problems } = await openDevice();
    await type(page, 'a', '1');
    await type(page, 'b', '5');
    await type(page, 'c', '6');
    assert.deepEqual([await fieldValue(page, 'a'), await fieldValue(page, 'b'), await fieldValue(page, 'c')], ['1', '5', '6']);
    await page.click('[data-testid="keyCalculate"]');
    await page.waitForSelector('text=Step 9');
    await page.waitForTimeout(300);
    const text = await page.locator('[data-testid="solutionTable"]').innerText();
    for (let step = 1; step <= 4; step += 1) assert.match(text, new RegExp(`Step ${step}\\s+`), `Step ${step} is shown`);
    assert.ok(await page.locator('[data-testid="solutionTable"] .katex').count() >= 5, 'formulas are typeset');
    // The result row may lie below the screen: bring it up, then wait for
    // its formula to be typeset.
    const result = '1x^2 + 5x + 6 = \\left(1x + 2\\right)\\left(1x + 3\\right)';
    const typeset = () => page.locator('[data-testid="solutionTable"] annotation').evaluateAll(
      (annotations, source) => annotations.some((annotation) => annotation.textContent === source), result);
    for (let scrolls = 0; !(await typeset()) && scrolls < 20; scrolls += 1) {
      await page.locator('[data-testid="solutionTable"]').evaluate((table) => table.scrollBy(0, 300));
      await page.waitForTimeout(150);
    }
    assert.ok(await typeset(), 'the result (x + 2)(x + 3) is typeset');
    await page.locator('[data-testid="solutionTable"]').evaluate((table) => { table.scrollTop = 0; });
    await screenshot(page, 'app-solution');
    assert.deepEqual(problems, []);
    await context.close();
  });

  test('an empty b turns orange with its message, a bad text turns red', async () => {
    const { page, context } = await openDevice();
    await type(page, 'a', '1');
    await type(page, 'c', '6');
    await page.click('[data-testid="keyCalculate"]');
    const message = page.locator('text=Please fill in this field');
    await message.waitFor();
    await screenshot(page, 'app-error-missing');
    const border = async (field) => page.$eval(`[data-testid="${field}TextField"]`,
      (input) => getComputedStyle(input.closest('.w-field').querySelector('.underline')).backgroundColor);
    assert.equal(await border('b'), 'rgb(255, 149, 0)', 'orange for the missing field');
    await type(page, 'b', 'π2');
    await page.click('[data-testid="keyCalculate"]');
    await page.locator('text=Put π, e or the variable at the end').waitFor();
    assert.equal(await border('b'), 'rgb(255, 59, 48)', 'red for a bad text');
    assert.equal(await page.locator('text=Step 1').count(), 0, 'no solution');
    await page.waitForTimeout(5600);
    assert.equal(await page.locator('text=Put π, e or the variable at the end').count(), 0, 'the message fades away');
    await context.close();
  });

  test('a reload keeps the inputs and the history; clear-all empties', async () => {
    const { page, context } = await openDevice();
    await type(page, 'a', '2');
    await type(page, 'b', '7');
    await type(page, 'c', '3');
    await page.click('[data-testid="keyCalculate"]');
    await page.waitForSelector('text=Step 9');
    await page.reload();
    await page.waitForSelector('[data-testid="key7"]');
    assert.deepEqual([await fieldValue(page, 'a'), await fieldValue(page, 'b'), await fieldValue(page, 'c')], ['2', '7', '3']);
    const [cookie] = await context.cookies();
    assert.equal(cookie.name, 'acm_device');
    assert.ok(cookie.httpOnly && cookie.sameSite === 'Strict');
    const listing = await listHistory(cookie.value);
    assert.match(listing, /^1\. 2x² \+ 7x \+ 3 {4}\(a = 2, b = 7, c = 3\)\n2\. 0\.25x² \+ 1\.5x \+ 2\.25/);
    await page.click('[data-testid="toolbarRemoveButton"]');
    await page.waitForTimeout(200);
    assert.deepEqual([await fieldValue(page, 'a'), await fieldValue(page, 'b'), await fieldValue(page, 'c')], ['', '', '']);
    await page.reload();
    await page.waitForSelector('[data-testid="key7"]');
    assert.equal(await fieldValue(page, 'a'), '', 'cleared inputs stay cleared');
    await context.close();
  });

  test('dark appearance', async () => {
    const { page, context, problems } = await openDevice({ colorScheme: 'dark' });
    await type(page, 'a', '1');
    await type(page, 'b', '5');
    await page.click('[data-testid="keyMinus"]');
    await page.waitForFunction(() => document.querySelector('[data-testid="bTextField"]').value === '-5');
    await type(page, 'c', '6');
    await screenshot(page, 'app-input-dark');
    assert.ok(await page.evaluate(() => document.documentElement.classList.contains('dark')));
    await page.click('[data-testid="keyCalculate"]');
    await page.waitForSelector('text=Step 9');
    await screenshot(page, 'app-solution-dark');
    assert.deepEqual(problems, []);
    await context.close();
  });
});
