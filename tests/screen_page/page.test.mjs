// The --html page in a real browser: headless chromium, driven by
// puppeteer-core, opens pages of the sample, of random screens and of a
// hostile one, and each cell's character and computed colours must be the
// layout's grid, and its text as copied the grid's characters; no screen
// may add an element, an attribute or a script. Each coloured run must
// cover its own row exactly, and the pixels of glyphs and blocks are read
// from screenshots. tidy must find no error in any page. CHROMIUM names the
// browser (by default the first chromium on PATH).
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import puppeteer from 'puppeteer-core';
import { ChromiumLaunch } from '../chromium.mjs';
import { CharacterOf, ExpectedLook, GridOf, RandomScreen, Rgb, Vga, command, folder } from './screens.mjs';
import { DecodePng } from './png.mjs';

const root = join(dirname(fileURLToPath(import.meta.url)), '..', '..');


// Every byte a screen can hold, markup that would run or add elements were
// it taken as such, and references that would turn into other characters.
const Hostile = Buffer.concat([
  Buffer.from('<script>window.ran = 1</script>"><img src=x onerror="window.ran = 2">&#60;b&#62; &lt; &amp;amp;\r\n', 'latin1'),
  Buffer.from('</pre><iframe srcdoc="<script>parent.ran = 3</script>"></iframe><!-- --><![CDATA[ ]]>\r\n', 'latin1'),
  Buffer.from(Array.from({ length: 256 }, (_, byte) => byte).filter(byte => ![9, 10, 13, 26, 27, 8].includes(byte))),
]);

// Writes `text` to a file and makes its page with `options`; returns the page's path.
function PageOf(name, text, options = []) {
  const input = join(folder, name);
  writeFileSync(input, text);
  const output = `${input}.html`;
  execFileSync(command, ['-q', '--html', ...options, input, output]);
  return output;
}

describe('the --html page', () => {
  let browser, profile;

  before(async () => {
    profile = mkdtempSync(join(tmpdir(), 'at2ansi-chromium-'));
    browser = await puppeteer.launch(ChromiumLaunch(profile));
  });

  after(async () => {
    await browser?.close();
    rmSync(profile, { recursive: true, force: true });
    rmSync(folder, { recursive: true, force: true });
  });

  // What the page shows: its elements; each row of the grid as the
  // characters and the computed colours of its cells; the text that
  // selecting the whole grid copies; each run of cells in an element, with
  // its row, its boxes and its background, and the box of the grid and the
  // height of its rows; the box of the text of each stretch of cells in
  // `stretches` ({ row, from, to }, columns from `from` to before `to`);
  // and, if asked, a screenshot.
  async function Shown(path, { reducedMotion = true, screenshot = false, stretches = [] } = {}) {
    const page = await browser.newPage();
    const requests = [];
    page.on('request', request => {
      if (request.url() !== pathToFileURL(path).href)
        requests.push(request.url());
    });
    await page.emulateMediaFeatures([{ name: 'prefers-reduced-motion', value: reducedMotion ? 'reduce' : 'no-preference' }]);
    await page.goto(pathToFileURL(path).href);
    const shown = await page.evaluate(stretches => {
      const pre = document.querySelector('pre');
      const rows = [[]];
      const runs = [];
      const take = (text, style) => {
        for (const character of text) {
          if (character === '\n')
            rows.push([]);
          else
            rows.at(-1).push({ character, colour: style.color, background: style.backgroundColor, animation: style.animationName });
        }
      };
      for (const node of pre.childNodes) {
        if (node.nodeType !== Node.TEXT_NODE)
          runs.push({ row: rows.length - 1, column: rows.at(-1).length, text: node.textContent, background: getComputedStyle(node).backgroundColor,
            boxes: [...node.getClientRects()].map(({ left, top, right, bottom }) => ({ left, top, right, bottom })) });
        take(node.textContent, getComputedStyle(node.nodeType === Node.TEXT_NODE ? pre : node));
      }
      // Where each cell's character is in the text: its node and offset.
      const places = [[]];
      for (const node of pre.childNodes) {
        const text = node.nodeType === Node.TEXT_NODE ? node : node.firstChild;
        for (let at = 0; at < (text?.data.length ?? 0); ++at) {
          if (text.data[at] === '\n')
            places.push([]);
          else
            places.at(-1).push([text, at]);
        }
      }
      const textBoxes = stretches.map(({ row, from, to }) => {
        const range = document.createRange();
        range.setStart(...places[row][from]);
        const [node, offset] = places[row][to - 1];
        range.setEnd(node, offset + 1);
        const { left, top, right, bottom } = range.getBoundingClientRect();
        return { left, top, right, bottom };
      });
      const selection = getSelection();
      selection.selectAllChildren(pre);
      const copied = selection.toString();
      selection.removeAllRanges();
      const { left, top, right, bottom } = pre.getBoundingClientRect();
      const elements = [...document.querySelectorAll('*')].map(element => ({
        name: element.localName, attributes: [...element.attributes].map(attribute => attribute.name),
        parent: element.parentElement?.localName ?? null, children: element.children.length,
      }));
      return { rows: rows.slice(0, -1), runs, copied, textBoxes, grid: { left, top, right, bottom },
        rowHeight: (bottom - top) / (rows.length - 1), elements, title: document.title, ran: window.ran ?? null };
    }, stretches);
    const picture = screenshot ? DecodePng(Buffer.from(await page.screenshot({ type: 'png' }))) : null;
    await page.close();
    return { ...shown, requests, picture };
  }

  // The page's rows are the grid's, each exactly as wide, in its colours,
  // and copying the page gives the grid's characters, its rows joined by
  // line breaks.
  function AssertShowsGrid(shown, grid, ice) {
    assert.equal(shown.rows.length, grid.length, 'rows');
    grid.forEach((row, y) => {
      assert.equal(shown.rows[y].length, row.length, `cells of row ${y}`);
      row.forEach((cell, x) => {
        const seen = shown.rows[y][x];
        const where = `row ${y}, column ${x}`;
        const expected = ExpectedLook(cell, ice);
        assert.equal(seen.character, CharacterOf(cell.byte), where);
        assert.equal(seen.colour, expected.colour, where);
        // The grid's own black shows through a cell on black.
        const shownBackground = seen.background === 'rgba(0, 0, 0, 0)' ? Rgb(Vga[0]) : seen.background;
        assert.equal(shownBackground, expected.background, where);
      });
    });
    const characters = grid.map(row => row.map(cell => CharacterOf(cell.byte)).join('')).join('\n');
    assert.equal(shown.copied, characters, 'the text as copied');
  }

  // Every run on a background of its own covers its row of the grid, and
  // no more: one box from the row's top to its bottom.
  function AssertBackgroundsKeepToTheirRows(shown) {
    const { grid, rowHeight } = shown;
    assert.ok(rowHeight >= 16, `rows ${rowHeight} px tall`);
    for (const run of shown.runs.filter(run => run.background !== 'rgba(0, 0, 0, 0)')) {
      const where = `the run on ${run.background} at row ${run.row}, column ${run.column}`;
      assert.equal(run.boxes.length, 1, where);
      const [box] = run.boxes;
      assert.ok(Math.abs(box.top - (grid.top + run.row * rowHeight)) < 0.02, `${where}: top ${box.top}`);
      assert.ok(Math.abs(box.bottom - (grid.top + (run.row + 1) * rowHeight)) < 0.02, `${where}: bottom ${box.bottom}`);
    }
  }

  function AssertOnlyTheLayoutsElements(shown) {
    const expected = { html: ['lang'], head: [], meta: null, title: [], style: [], body: [], pre: [], span: ['class'] };
    for (const element of shown.elements) {
      assert.ok(element.name in expected, `an element <${element.name}>`);
      if (expected[element.name] !== null)
        assert.deepEqual(element.attributes, expected[element.name], `the attributes of <${element.name}>`);
      if (element.name === 'span')
        assert.deepEqual([element.parent, element.children], ['pre', 0], 'a span inside the grid');
    }
    assert.equal(shown.elements.filter(element => element.name === 'meta').length, 2);
    assert.equal(shown.ran, null, 'nothing ran');
    assert.deepEqual(shown.requests, [], 'nothing was fetched');
  }

  function AssertTidyFindsNoError(path) {
    const tidy = spawnSync('tidy', ['-errors', '-q', path], { encoding: 'utf8' });
    assert.equal(tidy.status, 0, tidy.stderr);
    assert.equal(tidy.stderr, '');
  }

  test('the sample shows as the grid, titled with its file name, in a page not much larger than its -u --vga form', async () => {
    const text = readFileSync(join(root, 'examples', 'welcome.txt'));
    const path = PageOf('welcome.txt', text);
    const shown = await Shown(path);
    AssertShowsGrid(shown, GridOf(text), false);
    AssertBackgroundsKeepToTheirRows(shown);
    AssertOnlyTheLayoutsElements(shown);
    assert.equal(shown.title, 'welcome.txt');
    AssertTidyFindsNoError(path);
    const terminalForm = execFileSync(command, ['-q', '-u', '--vga', join(folder, 'welcome.txt')]).length;
    assert.ok(statSync(path).size < 4 * terminalForm, `${statSync(path).size} bytes against ${terminalForm}`);
  });

  test('random screens show as their grids, with and without iCE colours, at 80 and 132 columns', async () => {
    for (let seed = 1; seed <= 12; ++seed) {
      const text = RandomScreen(seed, 3000);
      const ice = seed % 2 === 0, width = seed % 3 === 0 ? 132 : 80;
      const path = PageOf(`random${seed}.txt`, text, [...(ice ? ['--ice'] : []), `--width=${width}`]);
      const shown = await Shown(path);
      AssertShowsGrid(shown, GridOf(text, width), ice);
      AssertBackgroundsKeepToTheirRows(shown);
      AssertOnlyTheLayoutsElements(shown);
      AssertTidyFindsNoError(path);
    }
  });

  test('a hostile screen adds no element and runs nothing, and a hostile name is the title as text', async () => {
    const name = '<title><script>window.ran=4<\script>&amp; \x01.txt';
    const path = PageOf(name, Hostile);
    const shown = await Shown(path);
    AssertShowsGrid(shown, GridOf(Hostile), false);
    AssertBackgroundsKeepToTheirRows(shown);
    AssertOnlyTheLayoutsElements(shown);
    assert.equal(shown.title, name.replace('\x01', '\ufffd'));
    AssertTidyFindsNoError(path);
  });

  test('a row on a background hides nothing of the row above: the descenders show whole', async () => {
    const descenders = '@0E@gjpqy@07@\r\n';
    const alone = await Shown(PageOf('descenders.txt', Buffer.from(descenders), ['-w', '20']), { screenshot: true });
    const above = await Shown(PageOf('descenders-above.txt', Buffer.from(`${descenders}@1F@     @07@\r\n`), ['-w', '20']),
      { screenshot: true });
    AssertBackgroundsKeepToTheirRows(above);
    // Alone, every pixel of the glyphs lies in their own row...
    const { grid, rowHeight } = alone, picture = alone.picture;
    let ink = 0;
    for (let y = 0; y < picture.height; ++y)
      for (let x = 0; x < picture.width; ++x) {
        if (picture.at(x, y) === 0)
          continue;
        ++ink;
        assert.ok(y >= grid.top && y < grid.top + rowHeight && x >= grid.left && x < grid.right, `ink at ${x}, ${y}`);
      }
    assert.ok(ink > 50, `${ink} pixels of ink`);
    // ...and the row below, on blue, leaves every one of them as it was.
    for (let y = Math.floor(grid.top); y < grid.top + rowHeight; ++y)
      for (let x = Math.floor(grid.left); x < grid.right; ++x)
        assert.equal(above.picture.at(x, y), picture.at(x, y), `the pixel at ${x}, ${y}`);
  });

  test('a run of full blocks is one solid colour, to the pixel, in rows that meet', async () => {
    const block = '\xdb';
    const cases = [
      { name: 'grey', text: `${block.repeat(30)}\r\n${block.repeat(30)}\r\n`, ice: false },
      { name: 'yellow-on-blue', text: `@1E@${block.repeat(25)}@07@ x\r\n@1E@${block.repeat(25)}@07@\r\n`, ice: false },
      { name: 'bright', text: `@9A@${block.repeat(12)}@0C@${block.repeat(12)}@07@\r\n`, ice: true },
    ];
    for (const { name, text, ice } of cases) {
      const grid = GridOf(Buffer.from(text, 'latin1'));
      // Each stretch of blocks in one colour that holds still.
      const stretches = [];
      grid.forEach((row, y) => row.forEach((cell, x) => {
        if (cell.byte !== 0xdb || (cell.blink && !ice))
          return;
        const last = stretches.at(-1);
        if (last?.row === y && last.to === x && last.fg === cell.fg)
          ++last.to;
        else
          stretches.push({ row: y, from: x, to: x + 1, fg: cell.fg });
      }));
      assert.ok(stretches.length >= 2, name);
      const path = PageOf(`blocks-${name}.txt`, Buffer.from(text, 'latin1'), ice ? ['--ice'] : []);
      const shown = await Shown(path, { screenshot: true, stretches });
      stretches.forEach(({ row, from, fg }, index) => {
        const box = shown.textBoxes[index];
        for (let y = Math.ceil(box.top); y < Math.floor(box.bottom); ++y)
          for (let x = Math.ceil(box.left); x < Math.floor(box.right); ++x)
            assert.equal(shown.picture.at(x, y).toString(16), Vga[fg].toString(16),
              `${name}: the blocks from row ${row}, column ${from}, at the pixel ${x}, ${y}`);
      });
    }
  });

  test('blinking cells blink, unless the reader asks for less motion', async () => {
    const path = PageOf('blink.txt', Buffer.from('@9E@blink@07@ steady'));
    const animations = async reducedMotion => (await Shown(path, { reducedMotion })).rows[0].slice(0, 6)
      .map(cell => cell.animation);
    assert.deepEqual(await animations(false), ['blink', 'blink', 'blink', 'blink', 'blink', 'none']);
    assert.deepEqual(await animations(true), ['none', 'none', 'none', 'none', 'none', 'none']);
  });
});
