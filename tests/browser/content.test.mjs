import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { browserSuite, screenshot } from './harness.mjs';
import { app, node, solutionPage } from './nodes.mjs';

const env = browserSuite();

function formula(id, latex, p = {}) {
  return node('latex', id, { latex, a11y: id, insets: { t: 0, l: 16, b: 12, r: 16 }, ...p });
}

function launchOnSolution(content) {
  env.fixture.onLaunch = () => ({ v: 1, snapshot: app({ pages: [node('view', 'input'), solutionPage(content)], selected: 1 }) });
}

describe('formulas', () => {
  test('typeset with KaTeX, with eqalign and a subscripted "?" the steps use', async () => {
    launchOnSolution([
      node('stack', 'steps', { axis: 'v', spacing: 8, cls: 'pad' }, [
        node('label', 'step1', { text: '1. Find two numbers', font: ['Avenir-Heavy', 16] }),
        formula('eqalign', '\\begin{eqalign} a\\cdot c &= 6 \\\\ ?_1 + ?_2 &= 5 \\end{eqalign}'),
        formula('unknowns', '?_1\\cdot ?_2 = \\frac{3}{4}', { color: '#ff3b30ff' }),
        formula('wide', Array.from({ length: 20 }, (_, i) => `x_{${i}}`).join('+'), { scrollable: true, report: true }),
        formula('broken', '\\frac{1}{'),
      ]),
    ]);
    const { page, problems } = await env.open();
    await page.waitForSelector('[data-testid=eqalign] .katex');
    await screenshot(page, 'formulas');

    const facts = await page.evaluate(() => {
      const of = (id) => document.querySelector(`[data-testid=${id}]`);
      const subscripts = [...of('unknowns').querySelectorAll('math msub')].map((sub) => [...sub.children].map((c) => c.textContent));
      // A bare "?" is a closing symbol to TeX, which would set the dot after
      // it as an ordinary symbol without the space around an operator.
      const dot = [...of('unknowns').querySelectorAll('.katex-html span')].find((span) => span.textContent === '⋅');
      return {
        mathml: ['eqalign', 'unknowns', 'wide'].every((id) => of(id).querySelector('.katex-mathml math')),
        aligned: Boolean(of('eqalign').querySelector('math mtable')),
        errors: document.querySelectorAll('.katex-error').length,
        subscripts,
        dotIsOperator: dot.classList.contains('mbin'),
        colour: getComputedStyle(of('unknowns').querySelector('.katex')).color,
        wideScrolls: of('wide').querySelector('.latex-viewport').scrollWidth > of('wide').clientWidth,
        shade: of('wide').classList.contains('more-right'),
        broken: of('broken').textContent,
      };
    });
    assert.deepEqual(facts, {
      mathml: true,
      aligned: true,
      errors: 0,
      subscripts: [['?', '1'], ['?', '2']],
      dotIsOperator: true,
      colour: 'rgb(255, 59, 48)',
      wideScrolls: true,
      shade: true,
      broken: '\\frac{1}{',
    });
    // The formula that asked for it reports its typeset size.
    const size = await env.fixture.waitFor(() => env.fixture.eventsOf('size')[0], { what: 'the size report' });
    assert.equal(size.id, 'wide');
    assert.ok(size.w > 390 && size.h > 10, JSON.stringify(size));
    assert.deepEqual(problems, []);
  });

  test('never turn hostile LaTeX into links, handlers or markup', async () => {
    const hostile = [
      '\\href{javascript:alert(1)}{x}',
      '\\url{javascript:alert(1)}',
      '\\htmlClass{pwned}{x}',
      '\\htmlId{pwned}{x}',
      '\\htmlStyle{background:red}{x}',
      '\\htmlData{pwned=1}{x}',
      '\\includegraphics{/x.png}',
      '<img src=x onerror=alert(1)>',
      '\\text{<script>alert(1)</script>}',
    ];
    launchOnSolution(hostile.map((latex, i) => formula(`hostile${i}`, latex)));
    const { page } = await env.open();
    await page.waitForSelector('[data-testid=hostile0] .latex-content');
    const found = await page.evaluate(() => {
      const app = document.getElementById('app');
      const all = [...app.querySelectorAll('*')];
      return {
        links: app.querySelectorAll('a, img, script, iframe').length,
        handlers: all.flatMap((el) => [...el.attributes].filter((a) => a.name.startsWith('on')).map((a) => a.name)),
        javascriptUrls: all.filter((el) => [...el.attributes].some((a) => /javascript:/i.test(a.value))).length,
        pwned: app.querySelectorAll('.pwned, #pwned, [data-pwned]').length,
        red: all.filter((el) => el.style.background.includes('red')).length,
      };
    });
    assert.deepEqual(found, { links: 0, handlers: [], javascriptUrls: 0, pwned: 0, red: 0 });
  });
});

describe('text from the server', () => {
  const markup = '<img src=x onerror=alert(1)><b>bold</b>';
  const cases = [
    { name: 'label text', node: node('label', 't1', { text: markup, a11y: 't1' }) },
    { name: 'label runs', node: node('label', 't2', { runs: [{ text: markup }, { text: '!', bold: true }], a11y: 't2' }), text: `${markup}!` },
    { name: 'button title', node: node('button', 't3', { title: markup, a11y: 't3' }) },
    { name: 'alert title and message', node: node('alert', 't4', { title: markup, message: markup, a11y: 't4' }), text: `${markup}${markup}` },
    { name: 'toolbar title', node: node('toolbar', 't5', { title: markup, a11y: 't5' }) },
    { name: 'field text', node: node('field', 't6', { text: markup, placeholder: markup, a11y: 't6' }), value: markup },
  ];
  test('is shown as text in every kind that shows text', async () => {
    env.fixture.onLaunch = () => ({ v: 1, snapshot: node('window', 'window', {}, [node('stack', 'all', { axis: 'v' }, cases.map((c) => c.node))]) });
    const { page } = await env.open();
    await page.waitForSelector('[data-testid=t1]');
    for (const { name, node: shown, text = markup, value } of cases) {
      const testid = shown.p.a11y;
      const seen = await page.getByTestId(testid).evaluate((el) => ({ text: el.tagName === 'INPUT' ? el.value : el.textContent, elements: el.querySelectorAll('img, b').length }));
      assert.deepEqual(seen, { text: value ?? text, elements: 0 }, name);
    }
    assert.equal(await page.evaluate(() => document.querySelectorAll('img').length), 0);
  });
});
