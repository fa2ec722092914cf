// The rows of -w 80 in xterm.js, a terminal we did not write, 80 and 132
// columns wide: every cell of the layout's grid shows there, in its colours,
// and under --vga none in the terminal's own, blank rows and the ends of
// rows too, so that the screen is the same on a light theme as on a dark one.
// And the colours of today's editors, played there as they are, are the
// VGA colours nearest to those it reads.
import { after, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { readFileSync, rmSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import xterm from '@xterm/headless';
import { CharacterOf, GridOf, Random, RandomScreen, Vga, command, folder } from './screens.mjs';

const root = join(dirname(fileURLToPath(import.meta.url)), '..', '..');

function Written(terminal, data) {
  return new Promise(resolve => terminal.write(data, resolve));
}

async function AssertTerminalShowsGrid(text, columns, ice) {
  const input = join(folder, 'rows.txt');
  writeFileSync(input, text);
  const rows = execFileSync(command, ['-q', '-w', '80', '-u', '--vga', ...(ice ? ['--ice'] : []), input]);
  const grid = GridOf(text);
  const terminal = new xterm.Terminal({ cols: columns, rows: grid.length + 1, allowProposedApi: true });
  await Written(terminal, rows);
  const buffer = terminal.buffer.active;
  grid.forEach((row, y) => {
    const line = buffer.getLine(y);
    row.forEach((cell, x) => {
      const shown = line.getCell(x);
      const where = `row ${y}, column ${x}, ${columns} columns`;
      assert.equal(shown.getChars() || ' ', CharacterOf(cell.byte), where);
      const background = cell.bg + (ice && cell.blink ? 8 : 0);
      assert.equal(shown.isBgDefault(), false, where);
      assert.deepEqual([shown.isFgRGB(), shown.getFgColor()], [true, Vga[cell.fg]], where);
      assert.deepEqual([shown.isBgRGB(), shown.getBgColor()], [true, Vga[background]], where);
      assert.equal(shown.isBlink() !== 0, cell.blink && !ice, where);
    });
  });
  // Nothing below the last row.
  assert.equal(buffer.getLine(grid.length).translateToString(true), '');
  terminal.dispose();
}

after(() => rmSync(folder, { recursive: true, force: true }));

test('the rows show the grid in a terminal as wide or wider', async () => {
  await AssertTerminalShowsGrid(readFileSync(join(root, 'examples', 'welcome.txt')), 80, false);
  await AssertTerminalShowsGrid(Buffer.from('@1E@top\r\n\r\n\r\n@07@ short\r\n@4F@\r\n\r\nend'), 80, false);
  for (let seed = 1; seed <= 16; ++seed)
    for (const columns of [80, 132])
      await AssertTerminalShowsGrid(RandomScreen(seed, 4000), columns, seed % 2 === 0);
});

// The VGA colour that a colour of xterm.js stands for, worked out here on
// its own: the default, one of the 256 (the sixteen in ANSI's order, then a
// 6x6x6 cube and a ramp of greys) or RGB, the nearest in the palette.
function NearestVga(rgb) {
  const distance = colour => [16, 8, 0].reduce((sum, shift) => sum + ((rgb >> shift & 255) - (colour >> shift & 255)) ** 2, 0);
  return Vga.reduce((nearest, colour, index) => distance(colour) < distance(Vga[nearest]) ? index : nearest, 0);
}

function RgbOf256(index) {
  const levels = [0, 95, 135, 175, 215, 255];
  if (index >= 232) {
    const grey = 8 + 10 * (index - 232);
    return grey << 16 | grey << 8 | grey;
  }
  const cube = index - 16;
  return levels[Math.floor(cube / 36)] << 16 | levels[Math.floor(cube / 6) % 6] << 8 | levels[cube % 6];
}

function VgaOf(isDefault, isPalette, colour, fallback) {
  if (isDefault)
    return fallback;
  if (!isPalette)
    return NearestVga(colour);
  if (colour < 16)
    return (colour & 8) | [0, 4, 2, 6, 1, 5, 3, 7][colour & 7];
  return NearestVga(RgbOf256(colour));
}

// Lines of letters and SGR sequences of the colour forms that xterm.js and
// the PC screen read alike, in both their forms, one or two to a sequence:
// within the sixteen parameters that the screen keeps.
function RandomColours(seed) {
  const random = Random(seed);
  const pick = count => Math.floor(random() * count);
  const forms = [
    () => `${30 + pick(8)}`, () => `${40 + pick(8)}`, () => `${90 + pick(8)}`, () => `${100 + pick(8)}`,
    () => `38;5;${pick(256)}`, () => `48;5;${pick(256)}`, () => `38:5:${pick(256)}`, () => `48:5:${pick(256)}`,
    () => `38;2;${pick(256)};${pick(256)};${pick(256)}`, () => `48;2;${pick(256)};${pick(256)};${pick(256)}`,
    () => `38:2::${pick(256)}:${pick(256)}:${pick(256)}`, () => `48:2:0:${pick(256)}:${pick(256)}:${pick(256)}`,
    () => '39', () => '49', () => '0',
  ];
  let text = '';
  for (let line = 0; line < 20; ++line) {
    for (let column = 0; column < 70; ++column) {
      if (random() < 0.3)
        text += `\x1b[${Array.from({ length: 1 + pick(2) }, () => forms[pick(forms.length)]()).join(';')}m`;
      text += String.fromCharCode(0x41 + pick(26));
    }
    text += '\r\n';
  }
  return Buffer.from(text, 'latin1');
}

test('the colours of today\'s editors are the VGA colours nearest to those xterm.js reads', async () => {
  for (let seed = 1; seed <= 8; ++seed) {
    const text = RandomColours(seed);
    const grid = GridOf(text);
    const terminal = new xterm.Terminal({ cols: 80, rows: grid.length + 1, allowProposedApi: true });
    await Written(terminal, text);
    grid.forEach((row, y) => {
      const line = terminal.buffer.active.getLine(y);
      row.slice(0, 70).forEach((cell, x) => {
        const shown = line.getCell(x);
        const where = `seed ${seed}, row ${y}, column ${x}`;
        assert.equal(cell.fg, VgaOf(shown.isFgDefault(), shown.isFgPalette(), shown.getFgColor(), 7), where);
        assert.equal(cell.bg + (cell.blink ? 8 : 0),
          VgaOf(shown.isBgDefault(), shown.isBgPalette(), shown.getBgColor(), 0), where);
      });
    });
    terminal.dispose();
  }
});
