// Times the WebAssembly module in node against the native command on the
// same inputs: plain text, text with a colour code every 10 to 20
// characters, and box art. The command converts a file of the page cache
// into a file and into /dev/null (`at2ansi -q IN OUT`, its start included);
// the module converts the same bytes in memory, whole into one Uint8Array
// (which, like the file, holds all of the output) and in pieces of 64 KiB
// whose results are dropped (as /dev/null drops them). Runs alternate; each
// speed is the median of its runs, and each ratio (module over command) the
// median of the runs' ratios: whole against the file, pieces against
// /dev/null.
//
// Then the module's web page (`html`) against ansi_up, a library that turns
// ANSI text into HTML, on the same screens: ansi_up takes the command's
// default ANSI output of each (as a string, made before the clock starts),
// the module the screen itself, both in pieces of 64 KiB whose results are
// dropped. Speeds are in MB/s of the screen, so both are on one basis; the
// ratio is the module's over ansi_up's.
//
//   node bench/web_speed.mjs [MEBIBYTES [RUNS]]     (defaults: 64 and 5)
//
// AT2ANSI_COMMAND names the native command (by default build/at2ansi); the
// module is web/at2ansi.js, built with web/build.sh, and ansi_up comes with
// the package's devDependencies (npm ci in web/).
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { performance } from 'node:perf_hooks';
import { convert, Converter } from '../web/at2ansi.js';

const { AnsiUp } = await import(pathToFileURL(createRequire(new URL('../web/package.json', import.meta.url)).resolve('ansi_up')));

const root = fileURLToPath(new URL('../', import.meta.url));
const command = process.env.AT2ANSI_COMMAND || `${root}build/at2ansi`;
const mebibytes = Number(process.argv[2] ?? 64);
const runs = Number(process.argv[3] ?? 5);
const size = mebibytes << 20;

function Random(seed) {
  let state = seed;
  return () => (state = (Math.imul(state, 1103515245) + 12345) >>> 0) >>> 8;
}

function Text(size, next) {
  const bytes = new Uint8Array(size);
  const encoder = new TextEncoder();
  for (let length = 0; length < size;) {
    const piece = encoder.encode(next());
    bytes.set(piece.subarray(0, size - length), length);
    length += piece.length;
  }
  return bytes;
}

const Words = ['the', 'board', 'is', 'open', 'tonight', 'files', 'door', 'games', 'sysop', 'mail', 'node', 'welcome'];
const Hex = '0123456789ABCDEF';

function Plain(size) {
  const random = Random(1);
  let column = 0;
  return Text(size, () => {
    const word = Words[random() % Words.length];
    column += word.length + 1;
    if (column < 72)
      return word + ' ';
    column = 0;
    return word + '\r\n';
  });
}

function CodeDense(size) {
  const random = Random(2);
  return Text(size, () => `@${Hex[random() % 8]}${Hex[random() % 16]}@${'x'.repeat(6 + random() % 11)}`);
}

// A frame or shading character (code page 437, bytes above 127) in about
// every third place.
function BoxArt(size) {
  const random = Random(3);
  const art = [0xb0, 0xb1, 0xb2, 0xdb, 0xc4, 0xcd, 0xb3, 0xba];
  const bytes = new Uint8Array(size);
  for (let index = 0; index < size; ++index)
    bytes[index] = random() % 3 === 0 ? art[random() % art.length] : 0x61 + random() % 26;
  return bytes;
}

// The board's welcome screen, clears and all, over and over.
function Welcome(size) {
  const screen = readFileSync(`${root}examples/welcome.txt`);
  const bytes = new Uint8Array(size);
  for (let length = 0; length < size; length += screen.length)
    bytes.set(screen.subarray(0, size - length), length);
  return bytes;
}

const Rows = [
  { input: 'plain', make: Plain, flags: [], options: {} },
  { input: 'code-dense', make: CodeDense, flags: [], options: {} },
  { input: 'code-dense', make: CodeDense, flags: ['-u', '--vga'], options: { utf8: true, vga: true } },
  { input: 'box art', make: BoxArt, flags: ['-u'], options: { utf8: true } },
];

function Seconds(work) {
  const start = performance.now();
  work();
  return (performance.now() - start) / 1000;
}

const PieceSize = 65536;

function Median(values) {
  return [...values].sort((a, b) => a - b)[values.length >> 1];
}

function InPieces(bytes, options) {
  const converter = new Converter(options);
  for (let start = 0; start < bytes.length; start += PieceSize)
    converter.push(bytes.subarray(start, start + PieceSize));
  converter.finish();
  converter.free();
}

function AnsiUpInPieces(text) {
  const converter = new AnsiUp();
  for (let start = 0; start < text.length; start += PieceSize)
    converter.ansi_to_html(text.slice(start, start + PieceSize));
}

const HtmlRows = [
  { input: 'welcome', make: Welcome },
  { input: 'code-dense', make: CodeDense },
  { input: 'box art', make: BoxArt },
  { input: 'plain', make: Plain },
];

const folder = mkdtempSync(join(tmpdir(), 'at2ansi-web-speed-'));
try {
  console.log(`${mebibytes} MiB inputs, ${runs} runs; MB/s of input`);
  const widths = [9, 11, 8, 8, 12, 13];
  const Line = (input, options, cells) =>
    console.log(input.padEnd(11) + ' ' + options.padEnd(10) + cells.map((cell, index) => cell.padStart(widths[index])).join(''));
  Line('', '', ['command', 'command', 'module', 'module', 'ratio', 'ratio']);
  Line('input', 'options', ['to file', 'to null', 'whole', 'pieces', 'whole/file', 'pieces/null']);
  for (const { input, make, flags, options } of Rows) {
    const bytes = make(size);
    const path = join(folder, 'input');
    const output = join(folder, 'output');
    writeFileSync(path, bytes);
    execFileSync(command, ['-q', ...flags, path, '/dev/null']); // into the page cache
    convert(bytes, options); // and the module's memory grown
    const toFile = [], toNull = [], whole = [], pieces = [];
    for (let run = 0; run < runs; ++run) {
      toFile.push(Seconds(() => execFileSync(command, ['-q', ...flags, path, output])));
      toNull.push(Seconds(() => execFileSync(command, ['-q', ...flags, path, '/dev/null'])));
      whole.push(Seconds(() => convert(bytes, options)));
      pieces.push(Seconds(() => InPieces(bytes, options)));
    }
    const speed = seconds => (size / 1e6 / Median(seconds)).toFixed(0);
    const ratio = (seconds, to) => Median(seconds.map((time, run) => to[run] / time)).toFixed(2);
    Line(input, flags.join(' ') || '-', [speed(toFile), speed(toNull), speed(whole), speed(pieces),
      ratio(whole, toFile), ratio(pieces, toNull)]);
  }

  console.log(`\nweb pages, in ${PieceSize >> 10} KiB pieces; MB/s of the screen`);
  const HtmlLine = (input, cells) => console.log(input.padEnd(11) + cells.map(cell => cell.padStart(12)).join(''));
  HtmlLine('input', ['ansi_up', 'module html', 'ratio']);
  for (const { input, make } of HtmlRows) {
    const bytes = make(size);
    const path = join(folder, 'input');
    writeFileSync(path, bytes);
    const ansi = execFileSync(command, ['-q', path], { maxBuffer: 1 << 30 }).toString('latin1');
    AnsiUpInPieces(ansi.slice(0, 1 << 20)); // both warmed
    InPieces(bytes.subarray(0, 1 << 20), { html: true });
    const ansiUp = [], module = [];
    for (let run = 0; run < runs; ++run) {
      ansiUp.push(Seconds(() => AnsiUpInPieces(ansi)));
      module.push(Seconds(() => InPieces(bytes, { html: true })));
    }
    const speed = seconds => (size / 1e6 / Median(seconds)).toFixed(0);
    HtmlLine(input, [speed(ansiUp), speed(module), Median(module.map((time, run) => ansiUp[run] / time)).toFixed(1)]);
  }
} finally {
  rmSync(folder, { recursive: true, force: true });
}
