import katex from '../katex/katex.mjs';

// Options every formula is typeset with. `trust: false` keeps \href, \url,
// \includegraphics and the \html… commands from producing links, images or
// attributes; the size limits keep a hostile formula from exhausting the
// page.
export const OPTIONS = Object.freeze({
  throwOnError: false,
  trust: false,
  strict: 'ignore',
  maxSize: 50,
  maxExpand: 1000,
  colorIsTextColor: true,
  output: 'htmlAndMathml',
});

// The steps are written for a typesetter that knows the eqalign environment
// and sets a bare "?" with a subscript without extra room; KaTeX needs
// aligned and a braced "?" for the same picture.
export function prepare(latex) {
  return latex
    .replace(/\\begin\{eqalign\}/g, '\\begin{aligned}')
    .replace(/\\end\{eqalign\}/g, '\\end{aligned}')
    .replace(/(?<!\\)\?_([12])/g, '{?}_$1');
}

// Typesets `latex` into `el`. When KaTeX cannot, the source is shown as
// text, never as markup.
export function typeset(el, latex, { displayMode = true } = {}) {
  const source = typeof latex === 'string' ? latex : '';
  if (!source) {
    el.replaceChildren();
    return true;
  }
  try {
    katex.render(prepare(source), el, { ...OPTIONS, displayMode });
    if (!el.querySelector('.katex-error')) return true;
  } catch (error) {
    console.warn('latex', error);
  }
  el.textContent = source;
  el.classList.add('latex-source');
  return false;
}
