// The web build against the native command: for every text of the corpus and
// every set of options, the same bytes, whole or in pieces of any size (of
// every size up to the text's for the corpus, a spread of sizes for a long
// text).
// AT2ANSI_COMMAND names the native command (by default build/at2ansi).
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync, readdirSync } from 'node:fs';
import { convert, Converter, version } from '../at2ansi.js';
import { wasm as wasmBase64 } from '../at2ansi-wasm.js';
import { Native, root } from './native.mjs';

// Each set of the command's options beside the module's; the layouts' at
// their narrowest and widest too.
const OptionSets = [
  ['', {}],
  ['-u', { utf8: true }],
  ['--vga', { vga: true }],
  ['-u --vga', { utf8: true, vga: true }],
  ['--ice', { ice: true }],
  ['--html', { html: true }],
  ['--html -u', { html: true, utf8: true }],
  ['--html --ice', { html: true, ice: true }],
  ['--html --vga', { html: true, vga: true }],
  ['--html --ice --vga', { html: true, ice: true, vga: true }],
  ['--html -w 132', { html: true, width: 132 }],
  ['--html -w 1', { html: true, width: 1 }],
  ['--html -w 1000 --ice', { html: true, width: 1000, ice: true }],
  ['--svg', { svg: true }],
  ['--svg --ice -w 1', { svg: true, ice: true, width: 1 }],
  ['--svg -w 1000', { svg: true, width: 1000 }],
  ['-w 80', { width: 80 }],
  ['-w 132 -u', { width: 132, utf8: true }],
  ['-w 80 --vga --ice', { width: 80, vga: true, ice: true }],
  ['-w 80 -u --vga --ice', { width: 80, utf8: true, vga: true, ice: true }],
  ['--reverse', { reverse: true }],
  ['-r -w 40', { reverse: true, width: 40 }],
  ['-w 1', { width: 1 }],
  ['-w 1000 -u', { width: 1000, utf8: true }],
].map(([flags, options]) => ({ flags: flags ? flags.split(' ') : [], options }));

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

function MessageOf(work) {
  try {
    work();
  } catch (error) {
    return error.message;
  }
  assert.fail('nothing was thrown');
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
      for (const size of [4093, 65537, 1_000_003])
        assert.ok(expected.equals(InPieces(converter, bytes, size)), `pieces of ${size}`);
      converter.free();
    });
  });
}

describe('errors', () => {
  // What the module cannot take of a width or an option is said in the C
  // interface's own words: as at2ansi_open refuses a width past the widest
  // screen, and the flags it does not know.
  const RefusedWidth = MessageOf(() => convert('x', { width: 1001 }));
  const RefusedOption = MessageOf(() => new Converter({ colour: true }));
  test('a refused width or option is said by a message of the library\'s', () => {
    const wasm = Buffer.from(wasmBase64, 'base64');
    for (const message of [RefusedWidth, RefusedOption])
      assert.ok(message.startsWith('at2ansi: ') && wasm.includes(message.slice('at2ansi: '.length)), message);
    assert.match(RefusedWidth, /1 to 1000 columns/);
  });
  const cases = [
    ['an unknown option', () => convert('x', { colour: true }), RefusedOption],
    ['an unknown option of a converter', () => new Converter({ html: true, colour: false }), RefusedOption],
    ['both a page and an image', () => convert('x', { html: true, svg: true }), RefusedOption],
    ['a width beyond what an unsigned holds', () => new Converter({ width: 2 ** 32 + 80 }), RefusedWidth],
    ['a width of 0', () => convert('x', { width: 0 }), RefusedWidth],
    ['a width below 0', () => convert('x', { width: -80 }), RefusedWidth],
    ['a width that is not whole', () => convert('x', { width: 80.5 }), RefusedWidth],
    ['a width that is not a number', () => convert('x', { width: NaN }), RefusedWidth],
    ['a width that is a string', () => new Converter({ width: '80' }), RefusedWidth],
    ['an option that is not a boolean', () => new Converter({ utf8: 1 }), "at2ansi: the option 'utf8' must be true or false"],
    ['a title that is not a string', () => convert('x', { html: true, title: 7 }), "at2ansi: the option 'title' must be a string"],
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

  test('a page is titled as the option says, its markup shown as text', () => {
    const page = Latin1(convert('hi', { html: true, title: '<b>Welcome</b> & more' }));
    assert.match(page, /<title>&lt;b&gt;Welcome&lt;\/b&gt; &amp; more<\/title>/);
    const converter = new Converter({ html: true, title: 'pieces' });
    const start = Latin1(converter.push('h')) + Latin1(converter.push('i')) + Latin1(converter.finish());
    assert.match(start, /<title>pieces<\/title>/);
    converter.free();
  });

  test('options left undefined are off', () => {
    const off = { utf8: undefined, vga: undefined, html: undefined, svg: undefined, ice: undefined, width: undefined };
    assert.equal(Latin1(convert('@1F@', off)), Latin1(convert('@1F@')));
  });
});

// Results are copies in ArrayBuffers of their own, not views of the module's
// memory, which later calls overwrite and grow: what a Blob, a Response or
// crypto.subtle take as they are.
test('every result is a Uint8Array over an ArrayBuffer of its own', () => {
  const converter = new Converter({ width: 80 });
  const results = [convert('@1F@hi'), convert(''), convert('x', { html: true }),
    converter.push('@1F@hi'), converter.push(''), converter.push('@'), converter.finish()];
  converter.free();
  for (const result of results) {
    assert.ok(result instanceof Uint8Array);
    assert.equal(Object.getPrototypeOf(result.buffer), ArrayBuffer.prototype);
    assert.deepEqual([result.byteOffset, result.buffer.byteLength], [0, result.length]);
  }
  assert.equal(new Set(results.map(result => result.buffer)).size, results.length);
});

test('the version is the library\'s, in the package too', () => {
  const config = readFileSync(`${root}include/at2ansi/config.h`, 'latin1');
  const part = name => config.match(new RegExp(`#define AT2ANSI_VERSION_${name} (\\d+)`))[1];
  const expected = ['MAJOR', 'MINOR', 'PATCH'].map(part).join('.');
  assert.equal(version, expected);
  assert.equal(JSON.parse(readFileSync(new URL('../package.json', import.meta.url))).version, expected);
});
