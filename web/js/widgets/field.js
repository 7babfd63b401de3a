import { cssColor } from '../style.js';
import {
  codePointLength,
  difference,
  graphemeAfter,
  graphemeBefore,
  toCodePoints,
  toUnits,
  wordAfter,
  wordBefore,
} from '../text.js';
import { Widget } from '../widget.js';

const fieldsByInput = new WeakMap();

// Selection changes of an <input> are announced on the document.
document.addEventListener('selectionchange', () => {
  fieldsByInput.get(document.activeElement)?.noteSelection();
});

// The server owns the text. The person's edits are stopped before the
// browser applies them and sent as `edit` {start, end, text} in code points;
// the field shows the change once the server answers with `text` and `sel`.
// The caret is the person's while a `select` they caused is not yet
// acknowledged, and the server's otherwise.
export class FieldWidget extends Widget {
  // A press anywhere on the field, its floating placeholder included,
  // focuses the input.
  static tagName = 'label';

  constructor(tree, id, kind) {
    super(tree, id, kind);
    const input = (this.input = document.createElement('input'));
    input.type = 'text';
    input.autocomplete = 'off';
    input.spellcheck = false;
    input.setAttribute('autocapitalize', 'off');
    input.setAttribute('autocorrect', 'off');
    input.setAttribute('enterkeyhint', 'done');
    this.floatLabel = document.createElement('span');
    this.floatLabel.className = 'float-label';
    this.floatLabel.setAttribute('aria-hidden', 'true');
    const line = document.createElement('span');
    line.className = 'underline';
    this.el.append(input, this.floatLabel, line);
    fieldsByInput.set(input, this);

    this.known = { text: '', sel: [0, 0] };
    this.selectQueued = false;
    this.selectSeq = 0;
    this.composition = null;
    this.deferred = false;
    this.quietFocus = false;

    input.addEventListener('beforeinput', (event) => this.onBeforeInput(event));
    input.addEventListener('input', () => this.onInput());
    input.addEventListener('compositionstart', () => {
      this.composition = { sel: this.readSelection() };
    });
    input.addEventListener('compositionend', (event) => this.onCompositionEnd(event));
    for (const type of ['select', 'keyup', 'pointerup', 'click']) {
      input.addEventListener(type, () => this.noteSelection());
    }
    input.addEventListener('focus', () => {
      this.el.classList.add('focused');
      if (!this.quietFocus) this.send('focus');
      this.noteSelection();
    });
    input.addEventListener('blur', () => {
      this.el.classList.remove('focused');
      if (!this.quietFocus) this.send('blur');
    });
  }

  update(changed) {
    super.update(changed);
    const { p, el, input } = this;
    if (changed.has('text') || changed.has('sel')) this.showServerText();
    if (changed.has('placeholder')) {
      this.floatLabel.textContent = typeof p.placeholder === 'string' ? p.placeholder : '';
      this.updateName();
    }
    if (changed.has('highlight')) el.style.setProperty('--highlight', cssColor(p.highlight) ?? '');
    if (changed.has('keyboard')) {
      // The app brings its own keypad: the phone's keyboard must not open,
      // while the caret and selection keep working.
      if (p.keyboard === 'none') input.setAttribute('inputmode', 'none');
      else input.removeAttribute('inputmode');
    }
    if (changed.has('focused')) this.tree.afterBatch(this);
    // The accessible name and the test id belong on the <input> itself.
    if (changed.has('a11y')) {
      delete el.dataset.testid;
      if (p.a11y) input.dataset.testid = p.a11y;
      else delete input.dataset.testid;
    }
    if (changed.has('label')) {
      el.removeAttribute('aria-label');
      this.updateName();
    }
  }

  updateName() {
    const name = this.p.label || this.p.placeholder || '';
    if (name) this.input.setAttribute('aria-label', name);
    else this.input.removeAttribute('aria-label');
  }

  applyEnabled(enabled) {
    this.input.disabled = !enabled;
    this.el.classList.toggle('disabled', !enabled);
  }

  settle() {
    const { input } = this;
    const active = document.activeElement === input;
    this.quietFocus = true;
    try {
      if (this.p.focused === true && !active) input.focus({ preventScroll: true });
      if (this.p.focused === false && active) input.blur();
    } finally {
      this.quietFocus = false;
    }
  }

  destroy() {
    fieldsByInput.delete(this.input);
  }

  // ---- Server → field ----

  showServerText() {
    const text = typeof this.p.text === 'string' ? this.p.text : '';
    if (this.composition) {
      this.deferred = true;
      return;
    }
    const length = codePointLength(text);
    const sel = clampSelection(Array.isArray(this.p.sel) ? this.p.sel : [0, 0], length);
    const local = this.readSelection();
    const personMovedCaret = this.selectQueued || this.tree.acked() < this.selectSeq;
    this.known = { text, sel };
    if (this.input.value !== text) this.input.value = text;
    this.writeSelection(personMovedCaret ? clampSelection(local, length) : sel);
    this.el.classList.toggle('has-text', text !== '');
  }

  readSelection() {
    const { value, selectionStart, selectionEnd } = this.input;
    return [toCodePoints(value, selectionStart ?? 0), toCodePoints(value, selectionEnd ?? 0)];
  }

  writeSelection([start, end]) {
    const { value } = this.input;
    const from = toUnits(value, start);
    const to = toUnits(value, end);
    if (this.input.selectionStart !== from || this.input.selectionEnd !== to) this.input.setSelectionRange(from, to);
  }

  restoreKnown() {
    if (this.input.value !== this.known.text) this.input.value = this.known.text;
    this.writeSelection(this.known.sel);
  }

  // ---- Person → server ----

  noteSelection() {
    if (this.composition || this.disposed || document.activeElement !== this.input) return;
    if (this.selectQueued || sameSelection(this.readSelection(), this.known.sel)) return;
    this.selectQueued = true;
    // Built when its turn comes, so that a burst of caret moves is one event.
    this.tree.send(
      () => {
        this.selectQueued = false;
        if (this.disposed) return null;
        const sel = this.readSelection();
        if (sameSelection(sel, this.known.sel)) return null;
        this.known.sel = sel;
        return { id: this.id, ev: 'select', sel };
      },
      { sent: (seq) => (this.selectSeq = seq) },
    );
  }

  onBeforeInput(event) {
    // A composition (IME) runs to its end in the browser; compositionend
    // sends it as one edit.
    if (event.isComposing || event.inputType === 'insertCompositionText') return;
    event.preventDefault();
    const intent = intentOf(event);
    if (intent) this.queueEdit(intent);
  }

  // Edits whose beforeinput could not be stopped: undo what the browser did
  // and send the difference instead.
  onInput() {
    if (this.composition || this.input.value === this.known.text) return;
    const before = this.known.text;
    const change = difference(before, this.input.value, toUnits(before, this.known.sel[0]));
    this.restoreKnown();
    this.queueEdit({
      kind: 'replace',
      start: toCodePoints(before, change.start),
      end: toCodePoints(before, change.end),
      text: change.text,
    });
  }

  onCompositionEnd(event) {
    const started = this.composition;
    this.composition = null;
    this.restoreKnown();
    if (this.deferred) {
      this.deferred = false;
      this.showServerText();
    }
    if (started && event.data) {
      this.queueEdit({ kind: 'replace', start: started.sel[0], end: started.sel[1], text: event.data });
    }
  }

  // The range is read when the edit is sent, against the text the server
  // has answered with by then, so fast typing does not use stale offsets.
  queueEdit(intent) {
    this.tree.send(() => (this.disposed ? null : this.editEvent(intent)));
  }

  editEvent(intent) {
    const { value } = this.input;
    if (intent.kind === 'replace') {
      return { id: this.id, ev: 'edit', start: intent.start, end: intent.end, text: intent.text };
    }
    let start = this.input.selectionStart ?? value.length;
    let end = this.input.selectionEnd ?? value.length;
    let text = '';
    if (intent.kind === 'insert') {
      text = intent.text;
    } else if (intent.kind === 'all') {
      start = 0;
      end = value.length;
    } else if (start === end && intent.kind === 'backward') {
      start = intent.unit === 'word' ? wordBefore(value, start) : intent.unit === 'line' ? 0 : graphemeBefore(value, start);
    } else if (start === end && intent.kind === 'forward') {
      end = intent.unit === 'word' ? wordAfter(value, end) : intent.unit === 'line' ? value.length : graphemeAfter(value, end);
    }
    if (start === end && text === '') return null;
    return { id: this.id, ev: 'edit', start: toCodePoints(value, start), end: toCodePoints(value, end), text };
  }
}

function intentOf(event) {
  const type = event.inputType;
  if (type === 'insertLineBreak' || type === 'insertParagraph') return null;
  if (type.startsWith('insert')) {
    const text = event.data ?? event.dataTransfer?.getData('text/plain') ?? '';
    return { kind: 'insert', text: text.replace(/[\r\n]+/g, ' ') };
  }
  switch (type) {
    case 'deleteContentBackward':
      return { kind: 'backward', unit: 'character' };
    case 'deleteContentForward':
      return { kind: 'forward', unit: 'character' };
    case 'deleteWordBackward':
      return { kind: 'backward', unit: 'word' };
    case 'deleteWordForward':
      return { kind: 'forward', unit: 'word' };
    case 'deleteSoftLineBackward':
    case 'deleteHardLineBackward':
      return { kind: 'backward', unit: 'line' };
    case 'deleteSoftLineForward':
    case 'deleteHardLineForward':
      return { kind: 'forward', unit: 'line' };
    case 'deleteByCut':
    case 'deleteContent':
      return { kind: 'insert', text: '' };
    case 'deleteEntireSoftLine':
      return { kind: 'all' };
    default:
      // Undo, redo, drag moves and formatting belong to the server's text.
      return null;
  }
}

function clampSelection(sel, length) {
  const start = Math.max(0, Math.min(Number(sel[0]) || 0, length));
  const end = Math.max(start, Math.min(Number(sel[1]) || 0, length));
  return [start, end];
}

function sameSelection(a, b) {
  return a[0] === b[0] && a[1] === b[1];
}
