// The server counts text positions in Unicode code points; the DOM counts
// UTF-16 code units. Everything that crosses the wire goes through these.

export function codePointLength(text) {
  let count = 0;
  for (const _ of text) count++;
  return count;
}

// The code point index of a UTF-16 offset. An offset inside a surrogate pair
// counts as the position before that pair.
export function toCodePoints(text, offset) {
  let units = 0;
  let points = 0;
  for (const ch of text) {
    if (units + ch.length > offset) break;
    units += ch.length;
    points++;
  }
  return points;
}

// The UTF-16 offset of a code point index, clamped to the text.
export function toUnits(text, points) {
  let units = 0;
  let seen = 0;
  for (const ch of text) {
    if (seen >= points) break;
    units += ch.length;
    seen++;
  }
  return units;
}

const graphemes = typeof Intl !== 'undefined' && Intl.Segmenter ? new Intl.Segmenter(undefined, { granularity: 'grapheme' }) : null;
const words = typeof Intl !== 'undefined' && Intl.Segmenter ? new Intl.Segmenter(undefined, { granularity: 'word' }) : null;

function boundaries(segmenter, text) {
  const result = [0];
  if (segmenter) {
    for (const { index, segment } of segmenter.segment(text)) result.push(index + segment.length);
  } else {
    let at = 0;
    for (const ch of text) result.push((at += ch.length));
  }
  return result;
}

// Where a backspace or forward delete at UTF-16 offset `at` reaches: a whole
// grapheme cluster, so that an emoji with its modifiers goes at once.
export function graphemeBefore(text, at) {
  const marks = boundaries(graphemes, text);
  let found = 0;
  for (const mark of marks) if (mark < at) found = mark;
  return found;
}

export function graphemeAfter(text, at) {
  for (const mark of boundaries(graphemes, text)) if (mark > at) return mark;
  return text.length;
}

// Word deletion skips the spaces next to the caret first, as text editors do.
export function wordBefore(text, at) {
  if (!words) return 0;
  let found = 0;
  for (const { index, segment, isWordLike } of words.segment(text)) {
    if (index >= at) break;
    if (isWordLike || segment.trim() !== '') found = index;
  }
  return found;
}

export function wordAfter(text, at) {
  if (!words) return text.length;
  for (const { index, segment, isWordLike } of words.segment(text)) {
    const end = index + segment.length;
    if (end > at && (isWordLike || segment.trim() !== '')) return end;
  }
  return text.length;
}

// The smallest replacement that turns `before` into `after`, in UTF-16
// offsets. `caret` (where the change began) keeps an ambiguous diff, such as
// typing "a" into "aa", at the place the person typed.
export function difference(before, after, caret = before.length) {
  let start = 0;
  const limit = Math.min(before.length, after.length, caret);
  while (start < limit && before[start] === after[start]) start++;
  let endBefore = before.length;
  let endAfter = after.length;
  while (endBefore > start && endAfter > start && before[endBefore - 1] === after[endAfter - 1]) {
    endBefore--;
    endAfter--;
  }
  // Never split a surrogate pair: the halves mean nothing as code points.
  if (start > 0 && isHighSurrogate(before.charCodeAt(start - 1))) start--;
  if (endBefore < before.length && isLowSurrogate(before.charCodeAt(endBefore))) {
    endBefore++;
    endAfter++;
  }
  return { start, end: endBefore, text: after.slice(start, endAfter) };
}

function isHighSurrogate(unit) {
  return unit >= 0xd800 && unit <= 0xdbff;
}

function isLowSurrogate(unit) {
  return unit >= 0xdc00 && unit <= 0xdfff;
}
