// Builders for the node trees the fixture answers with, shaped as the app's
// are: a drawer (content, scrim, left panel) around a toolbar around a tab
// frame of two pages, with the layouts' class names.

export function node(k, id, p = {}, c = undefined) {
  return c ? { id, k, p, c } : { id, k, p };
}

export const set = (id, p) => ({ op: 'set', id, p });
export const children = (id, c) => ({ op: 'children', id, c });
export const rows = (id, items, drop) => ({ op: 'rows', id, items, ...(drop ? { drop } : {}) });
export const ref = (id) => ({ ref: id });

const LIGHT_TEXT = '#e6e6e6ff';
const KEY_COLOURS = { digit: '#38786bff', other: '#004d40ff', action: '#f54336ff' };

function key(title, kind = 'digit', p = {}) {
  return node('button', `input/key:${title}`, {
    title,
    style: 'flat',
    a11y: `key-${title}`,
    bg: KEY_COLOURS[kind],
    titleColor: LIGHT_TEXT,
    tint: LIGHT_TEXT,
    radius: 6,
    ...p,
  });
}

export function keypad() {
  const row = (i, keys) => node('stack', `input/keypad/row${i}`, { axis: 'h', spacing: 6, cls: 'keypad-row' }, keys);
  return node('stack', 'input/keypad', { axis: 'v', spacing: 6, cls: 'keypad' }, [
    row(0, [key('7'), key('8'), key('9'), key('/', 'other'), key('delete', 'action', { title: null, image: 'backspace', label: 'Delete' })]),
    row(1, [key('4'), key('5'), key('6'), key('-', 'other'), key('π', 'other')]),
    row(2, [key('1'), key('2'), key('3'), key('.', 'other'), key('e', 'other')]),
    row(3, [key('0'), key('x', 'other'), key('calculate', 'action', { title: null, image: 'check', label: 'Calculate', cls: 'wide' })]),
  ]);
}

export function field(letter, p = {}) {
  return node('field', `input/${letter}`, {
    text: '',
    placeholder: letter,
    keyboard: 'none',
    a11y: `field-${letter}`,
    highlight: '#d1d1d6ff',
    cls: 'coefficient',
    ...p,
  });
}

export function inputPage({ fields = [field('a'), field('b'), field('c')] } = {}) {
  const [a, b, c] = fields;
  return node('view', 'input', { cls: 'screen calculate-screen' }, [
    node('label', 'input/fill', { text: 'Fill in your given numbers:', a11y: 'fill-label', lines: 0, cls: 'fill-in', font: ['Avenir-Book', 17] }),
    node('view', 'input/equation', { cls: 'equation' }, [
      a,
      node('label', 'input/term1', { text: 'x² +', cls: 'equation-term' }),
      b,
      node('label', 'input/term2', { text: 'x +', cls: 'equation-term' }),
      c,
    ]),
    keypad(),
    node('view', 'input/band', { cls: 'banner-band', bg: '#00261aff' }),
  ]);
}

export function solutionPage(content = []) {
  return node('view', 'solution', { cls: 'screen solution-screen' }, content);
}

export function app({ pages = [inputPage(), solutionPage()], selected = 0, dark = false, overlays = [], open = false } = {}) {
  const holder = (id, slot, p = {}, c = undefined) => node('view', id, { slot, ...p }, c);
  const toolbar = node('toolbar', 'toolbar', { title: 'AC Method', titleColor: LIGHT_TEXT, titleFont: ['Avenir-Heavy', 20], bg: '#38786bff', titleFits: true }, [
    node('button', 'toolbar/menu', { image: 'menu', style: 'icon', tint: LIGHT_TEXT, slot: 'left', a11y: 'menu', label: 'Menu' }),
    node('button', 'toolbar/clear', { title: 'Clear', titleColor: LIGHT_TEXT, style: 'icon', slot: 'right', a11y: 'toolbarRemoveButton' }),
    holder('toolbar/content', 'content', {}, [
      node('tabs', 'tabs', { selected, indicator: '#f54336ff', stripBg: '#004d40ff', stripAt: 'top' }, [
        holder('tabs/strip', 'strip', {}, [
          node('button', 'tabs/tab:0', { title: 'Input', titleColor: LIGHT_TEXT, font: ['Avenir-Medium', 14], a11y: 'tab-input' }),
          node('button', 'tabs/tab:1', { title: 'Result', titleColor: LIGHT_TEXT, font: ['Avenir-Medium', 14], a11y: 'tab-result' }),
        ]),
        holder('tabs/pages', 'pages', {}, pages),
      ]),
    ]),
  ]);
  const menu = node('toolbar', 'menuToolbar', { title: '  AC Method  ', titleColor: LIGHT_TEXT, titleFont: ['Avenir-Heavy', 20], bg: '#00261aff', barHeight: 90, insetTop: 57 }, [
    holder('menuToolbar/content', 'content', {}, [
      node('view', 'menu', { cls: 'screen menu-screen', a11y: 'side-menu' }, [
        node('view', 'menu/history', { tappable: true, a11y: 'menu-history', cls: 'list-row' }, [node('label', 'menu/history/label', { text: 'History' })]),
      ]),
    ]),
  ]);
  return node('window', 'window', { dark }, [
    node('drawer', 'drawer', { open }, [
      holder('drawer/content', 'content', {}, [toolbar]),
      holder('drawer/scrim', 'scrim', { tappable: true, label: 'Close menu', a11y: 'scrim' }),
      holder('drawer/left', 'left', {}, [menu]),
    ]),
    ...overlays,
  ]);
}
