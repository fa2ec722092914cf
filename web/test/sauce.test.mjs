// SAUCE in the module against the native command: readSauce() is the
// object that --info prints, and the record that the sauce option writes
// is --sauce's, byte for byte, from a file (convert) and from a pipe (a
// Converter given the record after the text).
// AT2ANSI_COMMAND names the native command (by default build/at2ansi).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { convert, Converter, readSauce } from '../at2ansi.js';
import { command, Native } from './native.mjs';

// 2026-12-25, the day of the module's records too.
process.env.SOURCE_DATE_EPOCH = '1798156800';
const Day = '20261225';

// A record as an art tool leaves it, written here byte by byte.
function Record({ title = '', author = '', width = 0, rows = 0, flags = 0, dataType = 1, comments = [] }) {
  const text = (value, size, pad = 0x20) => {
    const bytes = new Uint8Array(size).fill(pad);
    bytes.set(Buffer.from(value, 'latin1').subarray(0, size));
    return bytes;
  };
  const number = (value, size) => Uint8Array.from({ length: size }, (_, index) => (value >> (8 * index)) & 0xff);
  const parts = [Uint8Array.of(0x1a)];
  if (comments.length > 0)
    parts.push(Buffer.from('COMNT'), ...comments.map(line => text(line, 64)));
  parts.push(Buffer.from('SAUCE00'), text(title, 35), text(author, 20), text('', 20), text('19960704', 8),
    number(0, 4), number(dataType, 1), number(1, 1), number(width, 2), number(rows, 2), number(0, 4),
    number(comments.length, 1), number(flags, 1), text('', 22, 0));
  return Buffer.concat(parts);
}

const text = Buffer.from(Array.from({ length: 30 }, (_, row) =>
  `@1${'0123456789ABCDEF'[row % 16]}@row ${row}${'\xdb'.repeat(row * 5)}\r\n`).join('') + '@4F@last', 'latin1');

const files = [
  { name: 'no record', bytes: text },
  { name: 'a record of 132 columns with comments', bytes: Buffer.concat([text,
    Record({ title: 'From a \xb0 BBS', author: 'Nimbrel', width: 132, rows: 99, comments: ['one', 'two'] })]) },
  { name: 'a record of 40 columns in iCE colours', bytes: Buffer.concat([text, Record({ width: 40, rows: 7, flags: 0x13 })]) },
  { name: 'a binary record', bytes: Buffer.concat([text, Record({ width: 132, dataType: 5 })]) },
];

const choices = [
  [[], {}],
  [['--ice'], { ice: true }],
  [['-w', '40'], { width: 40 }],
  [['--title=\u2591 Title \u00e9', '--author=', '--group=\u2588 group'], { title: '\u2591 Title \u00e9', author: '', group: '\u2588 group' }],
];

const Latin1 = bytes => Buffer.from(bytes.buffer, bytes.byteOffset, bytes.length).toString('latin1');

for (const { name, bytes } of files) {
  test(`readSauce: ${name}`, () => {
    const shown = JSON.parse(Native(bytes, ['--info']).toString('utf8'));
    assert.deepEqual(readSauce(bytes) ?? {}, shown);
    assert.deepEqual(readSauce(Latin1(bytes)) ?? {}, shown, 'from a string');
  });

  for (const [flags, options] of choices) {
    test(`at2ansi --sauce ${flags.join(' ')}: ${name}`, () => {
      // The command lays a screen out in the iCE colours that a record known before it asks for.
      const known = readSauce(bytes);
      const ice = known?.data_type === 1 && known.ice_colours;
      const fromFile = Latin1(Native(bytes, ['--sauce', ...flags]));
      assert.equal(Latin1(convert(bytes, { sauce: true, date: Day, ...options, ...(ice && { ice }) })), fromFile);

      // A pipe is read to its end before its text, so its record shapes it as a file's does.
      const fromPipe = execFileSync(command, ['-q', '--sauce', ...flags], { input: bytes });
      assert.equal(Latin1(fromPipe), fromFile, 'from a pipe');
      const converter = new Converter({ sauce: true, date: Day, ...options, ...(ice && { ice }) });
      try {
        assert.equal(converter.setInputSauce(bytes.subarray(bytes.length - 2000)), known !== null);
        const pieces = [];
        for (let start = 0; start < bytes.length; start += 100)
          pieces.push(converter.push(bytes.subarray(start, start + 100)));
        pieces.push(converter.finish());
        assert.equal(Latin1(Buffer.concat(pieces)), fromFile, 'in pieces');
      } finally {
        converter.free();
      }
    });
  }
}

test('a record no DOS file or field can hold is refused', () => {
  for (const form of ['utf8', 'vga', 'html'])
    assert.throws(() => convert('x', { sauce: true, [form]: true }), /^Error: at2ansi: .*flags that do not go together/, form);
  assert.throws(() => convert('x', { sauce: true, author: 'a'.repeat(21) }), /^Error: at2ansi: a SAUCE title longer/);
  assert.throws(() => new Converter({ sauce: true, group: '\u20ac' }), /^Error: at2ansi: a SAUCE text with a character/);
  assert.throws(() => convert('x', { sauce: true, date: 'today' }), /^Error: at2ansi: .*a date that is not CCYYMMDD/);
  assert.throws(() => convert('x', { sauce: true, author: 7 }), /^Error: at2ansi: the option 'author' must be a string/);
  assert.equal(readSauce('no record here'), null);
});

// The screen that a record shapes is the one the command lays out from a
// file of that name.
const shapings = [
  [['--html'], { html: true }],
  [['--html', '--title=Given \u2591'], { html: true, title: 'Given \u2591' }],
  [['-w', '40'], { width: 40 }],
  [['--html', '-w', '100', '--ice'], { html: true, width: 100, ice: true }],
];
const titled = Buffer.concat([text, Record({ title: 'Harbour', author: 'Nimbrel', width: 132, flags: 1 })]);
const blank = Buffer.concat([text, Record({ title: '   ', author: 'Nimbrel', width: 2000 })]);
for (const { name, bytes } of [...files, { name: 'a titled record', bytes: titled }, { name: 'a blank title', bytes: blank }]) {
  for (const [flags, options] of shapings) {
    test(`sauceScreen ${flags.join(' ')}: ${name}`, () => {
      const expected = Native(bytes, flags, 'art.ans');
      const shaped = { ...options, sauceScreen: true, untitled: 'art.ans' };
      assert.deepEqual(Buffer.from(convert(bytes, shaped)), expected);
      const converter = new Converter(shaped);
      try {
        converter.setInputSauce(bytes.subarray(Math.max(0, bytes.length - 200)));
        const pieces = [converter.push(bytes.subarray(0, 1000))];
        assert.throws(() => converter.setInputSauce(bytes), /^Error: at2ansi: /, 'after a piece');
        pieces.push(converter.push(bytes.subarray(1000)), converter.finish());
        assert.deepEqual(Buffer.concat(pieces), expected, 'in pieces');
      } finally {
        converter.free();
      }
    });
  }
}
