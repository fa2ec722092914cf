// The web build against the native command: for every text of the corpus and
// every set of options, the same bytes, whole or in pieces of any size.
// AT2ANSI_COMMAND names the native command (by default build/at2ansi).
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync, readdirSync } from 'node:fs';
import { convert, Converter, version } from '../at2ansi.js';
import { Native, root } from './native.mjs';

const OptionSets = [
  { flags: [], options: {} },
  { flags: ['-u'], options: { utf8: true } },
  { flags: ['--vga'], options: { vga: true } },
  { flags: ['-u', '--vga'], options: { utf8: true, vga: true } },
];

// Screens made of what the conversion finds hard: at-signs, hex digits and
// the letters of a clear, broken codes, line ends and bytes above 127.
function RandomScreen(seed, size, alphabet = '@@@@0123456789abcdefABCDEFCLSlsxG \r\n\x80\xb0\xdb\xff') {
  let state = seed;
  const bytes = new Uint8Array(size);
  for (let index = 0; index < size; ++index) {
    state = (Math.imul(state, 1103515245) + 12345) >>> 0;
    bytes[index] = alphabet.charCodeAt((state >>> 16) % alphabet.length);
  }
  return bytes;
}

const corpus = [
  { name: 'examples/welcome.txt', bytes: readFileSync(`${root}examples/welcome.txt`) },
  ...readdirSync(`${root}fuzz/corpus`).sort().map(name =>
    ({ name: `fuzz/corpus/${name}`, bytes: readFileSync(`${root}fuzz/corpus/${name}`) })),
  { name: 'an empty text', bytes: new Uint8Array(0) },
  ...[1, 2, 3, 4].map(seed => ({ name: `random screen ${seed}`, bytes: RandomScreen(seed, 300 + 50 * seed) })),
  { name: 'a random screen with a Ctrl-Z', bytes: RandomScreen(5, 400, '@@0123456789ABCDEF \n\x1a') },
];

function Latin1(bytes) {
  return Buffer.from(bytes.buffer, bytes.byteOffset, bytes.length).toString('latin1');
}

function InPieces(converter, bytes, size) {
  const pieces = [];
  for (let start = 0; start < bytes.length; start += size)
    pieces.push(converter.push(bytes.subarray(start, start + size)));
  pieces.push(converter.finish());
  return Buffer.concat(pieces);
}

for (const { flags, options } of OptionSets) {
  describe(`at2ansi -q ${flags.join(' ')}`.trimEnd(), () => {
    for (const { name, bytes } of corpus) {
      test(name, () => {
        const expected = Latin1(Native(bytes, flags));
        assert.equal(Latin1(convert(bytes, options)), expected, 'a Uint8Array');
        assert.equal(Latin1(convert(Latin1(bytes), options)), expected, 'a string');
        // One converter for every size also shows that finishing readies it for the next text.
        const converter = new Converter(options);
        try {
          for (let size = 1; size <= bytes.length; ++size)
            assert.equal(Latin1(InPieces(converter, bytes, size)), expected, `pieces of ${size}`);
        } finally {
          converter.free();
        }
      });
    }

    // Longer than the stretches in which the module takes its input.
    test('a text of 3 MiB', () => {
      const bytes = RandomScreen(6, 3 << 20);
      const expected = Native(bytes, flags);
      assert.ok(expected.equals(convert(bytes, options)), 'whole');
      const converter = new Converter(options);
      assert.ok(expected.equals(InPieces(converter, bytes, 1_000_003)), 'in pieces');
      converter.free();
    });
  });
}

describe('errors', () => {
  const cases = [
    ['an unknown option', () => convert('x', { html: true }), "at2ansi: unknown option 'html'"],
    ['an option that is not a boolean', () => new Converter({ utf8: 1 }), "at2ansi: the option 'utf8' must be true or false"],
    ['options that are not an object', () => convert('x', 'utf8'), 'at2ansi: the options must be an object'],
    ['options that are null', () => convert('x', null), 'at2ansi: the options must be an object'],
    ['an input that is neither bytes nor a string', () => convert([64]), 'at2ansi: the input must be a Uint8Array or a string'],
    ['a character above 255', () => convert('ab\u2592'), 'at2ansi: the character at 2 (U+2592) is not a byte'],
  ];
  for (const [name, work, message] of cases)
    test(name, () => assert.throws(work, error => error instanceof Error && error.message === message));

  test('a converter used after free()', () => {
    const converter = new Converter();
    converter.push('@1');
    converter.free();
    const freed = error => error instanceof Error && error.message === 'at2ansi: the converter has been freed';
    assert.throws(() => converter.push('F@'), freed);
    assert.throws(() => converter.finish(), freed);
    converter.free();
  });

  test('options left undefined are off', () => {
    assert.equal(Latin1(convert('@1F@', { utf8: undefined, vga: undefined })), Latin1(convert('@1F@')));
  });
});

test('the version is the library\'s, in the package too', () => {
  const config = readFileSync(`${root}include/at2ansi/config.h`, 'latin1');
  const part = name => config.match(new RegExp(`#define AT2ANSI_VERSION_${name} (\\d+)`))[1];
  const expected = ['MAJOR', 'MINOR', 'PATCH'].map(part).join('.');
  assert.equal(version, expected);
  assert.equal(JSON.parse(readFileSync(new URL('../package.json', import.meta.url))).version, expected);
});
