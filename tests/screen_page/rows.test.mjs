// The rows of -w 80 in xterm.js, a terminal we did not write, 80 and 132
// columns wide: every cell of the layout's grid shows there, in its colours,
// and under --vga none in the terminal's own, blank rows and the ends of
// rows too, so that the screen is the same on a light theme as on a dark one.
import { after, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { readFileSync, rmSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import xterm from '@xterm/headless';
import { CharacterOf, GridOf, RandomScreen, Vga, command, folder } from './screens.mjs';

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
