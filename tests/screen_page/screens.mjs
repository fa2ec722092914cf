// What the browser and terminal tests share: the command, the layout's own
// grid of a text (from screen_grid), seeded random screens, and each code
// page 437 byte as the character a page or a UTF-8 terminal shows.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

export const command = process.env.AT2ANSI_COMMAND;
export const screenGrid = process.env.SCREEN_GRID;
if (!command || !screenGrid)
  throw new Error('AT2ANSI_COMMAND and SCREEN_GRID must name the command and the screen_grid tool');

export const folder = mkdtempSync(join(tmpdir(), 'at2ansi-screen-'));

export const Vga = [0x000000, 0x0000aa, 0x00aa00, 0x00aaaa, 0xaa0000, 0xaa00aa, 0xaa5500, 0xaaaaaa,
  0x555555, 0x5555ff, 0x55ff55, 0x55ffff, 0xff5555, 0xff55ff, 0xffff55, 0xffffff];

// The glyphs of bytes 0 to 31 and 127; 0 shows blank.
const ControlGlyphs = ' ☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼';

// Bytes 128 to 255 as the command's -u writes them.
const Upper = (() => {
  const path = join(folder, 'upper.txt');
  writeFileSync(path, Buffer.from(Array.from({ length: 128 }, (_, i) => 128 + i)));
  return Array.from(execFileSync(command, ['-q', '-u', path]).toString('utf8'));
})();

export function CharacterOf(byte) {
  if (byte < 32)
    return ControlGlyphs[byte];
  if (byte === 127)
    return '⌂';
  return byte < 128 ? String.fromCharCode(byte) : Upper[byte - 128];
}

// The rows of the layout's grid: each cell { byte, fg, bg, blink }.
export function GridOf(text, width = 80) {
  const printed = execFileSync(screenGrid, [String(width)], { input: text }).toString();
  return printed.split('\n').filter(line => line.length > 0).map(line => {
    const cells = [];
    for (let at = 0; at < line.length; at += 5)
      cells.push({ byte: parseInt(line.slice(at, at + 2), 16), fg: parseInt(line[at + 2], 16),
        bg: parseInt(line[at + 3], 16), blink: line[at + 4] === '1' });
    return cells;
  });
}

// A small seeded generator, so that a failure names the screen it met.
export function Random(seed) {
  let state = seed >>> 0;
  return () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

const Pieces = ['@1F@', '@4e@', '@9E@', '@F0@', '@07@', '@CLS@', '@ZZ@', '@G1x@', '\r\n', '\n', '\t', '\b',
  '\x1b[0m', '\x1b[1;31;44m', '\x1b[5m', '\x1b[7m', '\x1b[22;25;27m', '\x1b[3A', '\x1b[30B', '\x1b[9C', '\x1b[99D',
  '\x1b[5;70H', '\x1b[s', '\x1b[u', '\x1b[K', '\x1b[2J', '\x1b[?25h', '<', '&amp;', '>', '"'];

// A screen of about `length` bytes: text, PC characters, codes, control
// characters and sequences, with long lines that wrap.
export function RandomScreen(seed, length) {
  const random = Random(seed);
  const bytes = [];
  while (bytes.length < length) {
    const roll = random();
    if (roll < 0.15)
      bytes.push(...Buffer.from(Pieces[Math.floor(random() * Pieces.length)], 'latin1'));
    else if (roll < 0.3)
      bytes.push(128 + Math.floor(random() * 128));
    else if (roll < 0.32)
      bytes.push(1 + Math.floor(random() * 7));
    else if (roll < 0.34)
      bytes.push(...Array(Math.floor(random() * 160)).fill(0x78));
    else
      bytes.push(0x61 + Math.floor(random() * 26));
  }
  return Buffer.from(bytes);
}

export function Rgb(colour) {
  return `rgb(${colour >> 16}, ${colour >> 8 & 255}, ${colour & 255})`;
}

// What a cell shows on the page, as computed colours. A full block covers
// its cell, so it shows on its own foreground, unless it blinks there; text
// in the colour of its background is not drawn at all.
export function ExpectedLook(cell, ice) {
  const blinks = cell.blink && !ice;
  const background = cell.byte === 0xdb && !blinks ? cell.fg : cell.bg + (ice && cell.blink ? 8 : 0);
  return { colour: background === cell.fg ? 'rgba(0, 0, 0, 0)' : Rgb(Vga[cell.fg]), background: Rgb(Vga[background]) };
}
