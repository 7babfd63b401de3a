// Shared set-up of the browser tests: one fixture server and one Chromium
// per test file, a fresh phone-sized page per test.
import { mkdir } from 'node:fs/promises';
import { join, resolve } from 'node:path';
import { after, before, beforeEach } from 'node:test';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { startFixture } from './fixture-server.mjs';

export const PHONE = { width: 390, height: 844 };

const artifacts = resolve(fileURLToPath(new URL('../../build/artifacts/browser', import.meta.url)));

export async function startBrowser() {
  const fixture = await startFixture();
  const browser = await chromium.launch({
    executablePath: process.env.CHROMIUM_PATH ?? '/usr/bin/chromium',
    args: [
      '--headless',
      '--no-sandbox',
      '--disable-gpu',
      '--disable-background-networking',
      '--disable-component-update',
      '--no-first-run',
    ],
  });
  return {
    fixture,
    browser,
    async stop() {
      await browser.close();
      await fixture.close();
    },
  };
}

// Registers the hooks of a test file: one browser and fixture for the file,
// a fresh fixture script per test, and everything closed at the end.
// `env.open()` opens the app; `env.session` is the page a test uses.
export function browserSuite() {
  const env = { fixture: null, browser: null, session: null };
  before(async () => Object.assign(env, await startBrowser()));
  beforeEach(async () => {
    await env.session?.close();
    env.session = null;
    env.fixture.reset();
  });
  after(async () => {
    await env.session?.close();
    await env.stop();
  });
  env.open = async (options) => (env.session = await openApp(env, options));
  return env;
}

// Opens the app in a new phone-sized page. `problems` collects console
// errors and Content-Security-Policy violations, which no test expects.
export async function openApp(
  { fixture, browser },
  { colorScheme = 'light', viewport = PHONE, locale = 'en-US', waitFor = '.w-window' } = {},
) {
  const context = await browser.newContext({ viewport, colorScheme, locale, deviceScaleFactor: 1 });
  const page = await context.newPage();
  const problems = [];
  page.on('console', (message) => {
    if (message.type() === 'error' || /Content.Security.Policy/i.test(message.text())) problems.push(message.text());
  });
  page.on('pageerror', (error) => problems.push(String(error)));
  await page.goto(fixture.url);
  if (waitFor) await page.waitForSelector(waitFor);
  return { page, context, problems, close: () => context.close() };
}

export async function screenshot(page, name) {
  await mkdir(artifacts, { recursive: true });
  await page.screenshot({ path: join(artifacts, `${name}.png`), animations: 'disabled' });
}

// The text of the element with this data-testid.
export function textOf(page, testid) {
  return page.getByTestId(testid).evaluate((el) => el.textContent);
}
