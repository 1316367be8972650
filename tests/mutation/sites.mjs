// The places in a C++ source file where a mutant can be planted, one operator each. The text is
// first masked (comments, string and character literals, preprocessor lines blanked to spaces of
// the same length), so that offsets stay those of the file and no operator fires inside them.

// Comments and literals as blanks, and the spans of character literals (mutated separately).
export function mask(text) {
  const out = text.split('');
  const characters = [];
  const blank = (from, to) => {
    for (let i = from; i < to; ++i) if (out[i] !== '\n') out[i] = ' ';
  };
  let i = 0;
  let lineStart = true;
  while (i < text.length) {
    const c = text[i];
    if (lineStart && /^[ \t]*#/.test(text.slice(i, text.indexOf('\n', i) + 1 || undefined))) {
      let end = i;
      do {
        end = text.indexOf('\n', end);
        if (end < 0) end = text.length;
      } while (text[end - 1] === '\\' && ++end < text.length);
      blank(i, end);
      i = end;
      continue;
    }
    lineStart = false;
    if (c === '\n') {
      lineStart = true;
      ++i;
    } else if (text.startsWith('//', i)) {
      const end = text.indexOf('\n', i);
      blank(i, end < 0 ? text.length : end);
      i = end < 0 ? text.length : end;
    } else if (text.startsWith('/*', i)) {
      const end = text.indexOf('*/', i + 2) + 2;
      blank(i, end);
      i = end;
    } else if (c === 'R' && text[i + 1] === '"' && !/\w/.test(text[i - 1] ?? '')) {
      const open = text.indexOf('(', i);
      const endMarker = ')' + text.slice(i + 2, open) + '"';
      const end = text.indexOf(endMarker, open) + endMarker.length;
      blank(i, end);
      i = end;
    } else if (c === '"') {
      let end = i + 1;
      while (text[end] !== '"') end += text[end] === '\\' ? 2 : 1;
      blank(i, end + 1);
      i = end + 1;
    } else if (c === "'" && !/[0-9A-Fa-f]/.test(text[i - 1] ?? '')) {
      let end = i + 1;
      while (text[end] !== "'") end += text[end] === '\\' ? 2 : 1;
      characters.push({ start: i, end: end + 1, text: text.slice(i, end + 1) });
      blank(i, end + 1);
      i = end + 1;
    } else {
      ++i;
    }
  }
  return { masked: out.join(''), characters };
}

// The offset just after the bracket that closes the one at `open`, in masked text; -1 if none.
function closing(masked, open) {
  const pairs = { '(': ')', '[': ']', '{': '}' };
  const stack = [];
  for (let i = open; i < masked.length; ++i) {
    const c = masked[i];
    if (pairs[c]) stack.push(pairs[c]);
    else if (c === ')' || c === ']' || c === '}') {
      if (stack.pop() !== c) return -1;
      if (stack.length === 0) return i + 1;
    }
  }
  return -1;
}

// The end of the expression that starts at `from`: the first ; , ) ] } or : at depth 0.
function expressionEnd(masked, from, stops = ';,)]}') {
  let depth = 0;
  for (let i = from; i < masked.length; ++i) {
    const c = masked[i];
    if ('([{'.includes(c)) ++depth;
    else if (depth === 0 && stops.includes(c)) return i;
    else if (')]}'.includes(c)) --depth;
  }
  return -1;
}

// The ':' of a ?: whose true operand starts at `from` (blanks on both sides), -1 if none.
function ternaryColon(masked, from) {
  let depth = 0;
  for (let i = from; i < masked.length; ++i) {
    const c = masked[i];
    if ('([{'.includes(c)) ++depth;
    else if (')]}'.includes(c) && depth-- === 0) return -1;
    else if (depth === 0 && c === ';') return -1;
    else if (depth === 0 && c === ':' && masked[i - 1] === ' ' && masked[i + 1] === ' ') return i;
  }
  return -1;
}

// The end of the statement at `from` (after blanks): a braced block or up to its ';'.
function statementEnd(masked, from) {
  let i = from;
  while (/\s/.test(masked[i])) ++i;
  if (masked[i] === '{') return closing(masked, i);
  const end = expressionEnd(masked, i, ';}');
  return end >= 0 && masked[end] === ';' ? end + 1 : -1;
}

const replacements = {
  comparison: [
    [' < ', ' <= '], [' <= ', ' < '], [' > ', ' >= '], [' >= ', ' > '],
    [' == ', ' != '], [' != ', ' == '], [' && ', ' || '], [' || ', ' && '],
  ],
  arithmetic: [
    [' + ', ' - '], [' - ', ' + '], [' * ', ' / '], [' / ', ' * '], [' % ', ' * '],
    [' & ', ' | '], [' | ', ' & '], [' ^ ', ' & '], [' << ', ' >> '], [' >> ', ' << '],
    [' += ', ' -= '], [' -= ', ' += '], [' |= ', ' &= '], [' &= ', ' |= '],
    ['++', '--'], ['--', '++'],
  ],
};

const keywords = new Set(['return', 'if', 'while', 'for', 'switch', 'case', 'throw', 'delete',
  'co_return', 'static_assert', 'using', 'typedef', 'break', 'continue', 'goto', 'do', 'else']);

// Every site of the file: { start, end, replacement, operator }, offsets into `text`.
export function findSites(text) {
  const { masked, characters } = mask(text);
  const sites = [];
  const add = (operator, start, end, replacement) =>
    sites.push({ operator, start, end, replacement });

  for (const [operator, pairs] of Object.entries(replacements)) {
    for (const [from, to] of pairs) {
      for (let at = masked.indexOf(from); at >= 0; at = masked.indexOf(from, at + 1)) {
        // ++ and -- only as increments of a name or member, not inside +=, -> or literals.
        if (from === '++' || from === '--') {
          const before = masked[at - 1] ?? ' ';
          const after = masked[at + 2] ?? ' ';
          if (!/[\w\])]/.test(before) && !/\w/.test(after)) continue;
          if (after === '=' || after === '>' || before === from[0] || after === from[0]) continue;
        }
        add(operator, at, at + from.length, to);
      }
    }
  }

  // Integer literals: one up, one down (boundary), and replaced by 0 or 1 (constant).
  const literal = /(?<![\w.']|[eE][+-])(0[xX][0-9A-Fa-f']+|[0-9][0-9']*)([uUlL]*)(?![\w.'])/g;
  for (const match of masked.matchAll(literal)) {
    const digits = match[1].replaceAll("'", '');
    const value = BigInt(digits);
    const suffix = match[2];
    const hex = /^0[xX]/.test(digits);
    const write = (v) => (hex ? '0x' + v.toString(16).toUpperCase() : v.toString()) + suffix;
    const start = match.index;
    const end = start + match[0].length;
    add('boundary', start, end, write(value + 1n));
    if (value > 0n) add('boundary', start, end, write(value - 1n));
    if (value > 1n) add('constant', start, end, write(0n));
    if (value === 0n) add('constant', start, end, write(1n));
  }
  for (const word of ['true', 'false']) {
    for (const match of masked.matchAll(new RegExp(`\\b${word}\\b`, 'g')))
      add('constant', match.index, match.index + word.length, word === 'true' ? 'false' : 'true');
  }
  // Character literals: the neighbouring characters (the last letter and the one past it).
  for (const { start, end, text: literalText } of characters) {
    const body = literalText.slice(1, -1);
    let code;
    if (body.length === 1) code = body.charCodeAt(0);
    else if (/^\\x[0-9A-Fa-f]+$/.test(body)) code = parseInt(body.slice(2), 16);
    else continue;
    for (const next of [code + 1, code - 1]) {
      if (next < 0 || next > 0x7f) continue;
      const c = String.fromCharCode(next);
      const written = next >= 0x20 && next < 0x7f && c !== "'" && c !== '\\'
        ? `'${c}'` : `'\\x${next.toString(16).padStart(2, '0')}'`;
      add('boundary', start, end, written);
    }
  }

  // Calls standing as whole statements, dropped.
  for (const match of masked.matchAll(/(?<=^|[;{}])[ \t\n]*([A-Za-z_][\w:.>\-[\]]*)\(/gm)) {
    const callee = match[1];
    if (keywords.has(callee) || callee.endsWith('-') || callee.includes('->>')) continue;
    const start = match.index + match[0].length - callee.length - 1;
    const open = match.index + match[0].length - 1;
    const close = closing(masked, open);
    if (close < 0) continue;
    let end = close;
    while (masked[end] === ' ') ++end;
    if (masked[end] !== ';') continue;
    add('dropped call', start, end + 1, 'static_cast<void>(0);');
  }

  // Conditions negated, and the branches of if/else and of ?: swapped.
  for (const match of masked.matchAll(/\b(if|while)\s*\(/g)) {
    const open = match.index + match[0].length - 1;
    const close = closing(masked, open);
    if (close < 0) continue;
    const condition = text.slice(open + 1, close - 1);
    if (/^\s*(const\s+)?(auto|int|bool|std::)/.test(condition) && condition.includes('=')) continue;
    add('negated condition', open, close, `(!(${condition}))`);
    if (match[1] !== 'if') continue;
    const thenEnd = statementEnd(masked, close);
    if (thenEnd < 0) continue;
    const elseMatch = /^\s*else\b/.exec(masked.slice(thenEnd, thenEnd + 40));
    if (!elseMatch || /^\s*else\s+if\b/.test(masked.slice(thenEnd, thenEnd + 40))) continue;
    const elseStart = thenEnd + elseMatch[0].length;
    const elseEnd = statementEnd(masked, elseStart);
    if (elseEnd < 0) continue;
    const thenText = text.slice(close, thenEnd).trim();
    const elseText = text.slice(elseStart, elseEnd).trim();
    add('swapped branches', close, elseEnd, ` ${elseText} else ${thenText}`);
  }
  for (let at = masked.indexOf(' ? '); at >= 0; at = masked.indexOf(' ? ', at + 1)) {
    const colon = ternaryColon(masked, at + 3);
    if (colon < 0) continue;
    const falseEnd = expressionEnd(masked, colon + 1, ';,)]}');
    if (falseEnd < 0) continue;
    const whenTrue = text.slice(at + 3, colon - 1).trim();
    const whenFalse = text.slice(colon + 1, falseEnd).trim();
    add('swapped branches', at, falseEnd, ` ? ${whenFalse} : ${whenTrue}`);
  }
  return sites;
}

// The 1-based line of `text` that holds offset `at`.
export function lineOf(text, at) {
  return text.slice(0, at).split('\n').length;
}
