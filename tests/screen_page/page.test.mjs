// The --html page in a real browser: headless chromium, driven by
// puppeteer-core, opens pages of the sample, of random screens and of a
// hostile one, and each cell's character and computed colours must be the
// layout's grid; no screen may add an element, an attribute or a script.
// tidy must find no error in any page. CHROMIUM names the browser (by
// default the first chromium on PATH).
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import puppeteer from 'puppeteer-core';
import { ChromiumLaunch } from '../chromium.mjs';
import { CharacterOf, GridOf, RandomScreen, Rgb, Vga, command, folder } from './screens.mjs';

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

  // What the page shows: its elements, and each row of the grid as the
  // characters and the computed colours of its cells.
  async function Shown(path, { reducedMotion = true } = {}) {
    const page = await browser.newPage();
    const requests = [];
    page.on('request', request => {
      if (request.url() !== pathToFileURL(path).href)
        requests.push(request.url());
    });
    await page.emulateMediaFeatures([{ name: 'prefers-reduced-motion', value: reducedMotion ? 'reduce' : 'no-preference' }]);
    await page.goto(pathToFileURL(path).href);
    const shown = await page.evaluate(() => {
      const pre = document.querySelector('pre');
      const rows = [[]];
      const take = (text, style) => {
        for (const character of text) {
          if (character === '\n')
            rows.push([]);
          else
            rows.at(-1).push({ character, colour: style.color, background: style.backgroundColor, animation: style.animationName });
        }
      };
      for (const node of pre.childNodes)
        take(node.textContent, getComputedStyle(node.nodeType === Node.TEXT_NODE ? pre : node));
      const elements = [...document.querySelectorAll('*')].map(element => ({
        name: element.localName, attributes: [...element.attributes].map(attribute => attribute.name),
        parent: element.parentElement?.localName ?? null, children: element.children.length,
      }));
      return { rows: rows.slice(0, -1), elements, title: document.title, ran: window.ran ?? null };
    });
    await page.close();
    return { ...shown, requests };
  }

  // The page's rows are the grid's, each exactly as wide, in its colours.
  function AssertShowsGrid(shown, grid, ice) {
    assert.equal(shown.rows.length, grid.length, 'rows');
    grid.forEach((row, y) => {
      assert.equal(shown.rows[y].length, row.length, `cells of row ${y}`);
      row.forEach((cell, x) => {
        const seen = shown.rows[y][x];
        const where = `row ${y}, column ${x}`;
        assert.equal(seen.character, CharacterOf(cell.byte), where);
        assert.equal(seen.colour, Rgb(Vga[cell.fg]), where);
        const background = cell.bg + (ice && cell.blink ? 8 : 0);
        // The grid's own black shows through a cell on black.
        const shownBackground = seen.background === 'rgba(0, 0, 0, 0)' ? Rgb(Vga[0]) : seen.background;
        assert.equal(shownBackground, Rgb(Vga[background]), where);
      });
    });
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
      AssertOnlyTheLayoutsElements(shown);
      AssertTidyFindsNoError(path);
    }
  });

  test('a hostile screen adds no element and runs nothing, and a hostile name is the title as text', async () => {
    const name = '<title><script>window.ran=4<\script>&amp; \x01.txt';
    const path = PageOf(name, Hostile);
    const shown = await Shown(path);
    AssertShowsGrid(shown, GridOf(Hostile), false);
    AssertOnlyTheLayoutsElements(shown);
    assert.equal(shown.title, name.replace('\x01', '\ufffd'));
    AssertTidyFindsNoError(path);
  });

  test('blinking cells blink, unless the reader asks for less motion', async () => {
    const path = PageOf('blink.txt', Buffer.from('@9E@blink@07@ steady'));
    const animations = async reducedMotion => (await Shown(path, { reducedMotion })).rows[0].slice(0, 6)
      .map(cell => cell.animation);
    assert.deepEqual(await animations(false), ['blink', 'blink', 'blink', 'blink', 'blink', 'none']);
    assert.deepEqual(await animations(true), ['none', 'none', 'none', 'none', 'none', 'none']);
  });
});
