// The --svg image in a real browser: headless chromium, driven by
// puppeteer-core, opens the images of the sample, of random screens at 1,
// 80, 132 and 1000 columns and of a hostile one. Each cell's character,
// fill and background must be where the --html page has them (the layout's
// grid, as the page shows it), each character on its cell of 8 by 16 units;
// the image must parse as XML, fetch nothing, run nothing and hold only the
// image's own elements and attributes. The frames of box drawing meet from
// row to row, read from a screenshot.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import puppeteer from 'puppeteer-core';
import { ChromiumLaunch } from '../chromium.mjs';
import { CharacterOf, ExpectedLook, GridOf, RandomScreen, Rgb, Vga, command, folder } from './screens.mjs';
import { DecodePng } from './png.mjs';

const root = join(dirname(fileURLToPath(import.meta.url)), '..', '..');

// Where a row's text stands below its top, in the image's units.
const Baseline = 12.75;

const Hostile = Buffer.concat([
  Buffer.from('<script>window.ran = 1</script><svg onload="window.ran = 2"><a href="javascript:window.ran = 3">x</a>\r\n', 'latin1'),
  Buffer.from('<foreignObject><iframe srcdoc="<script>parent.ran = 4</script>"></iframe></foreignObject>]]>&amp;\r\n', 'latin1'),
  Buffer.from(Array.from({ length: 256 }, (_, byte) => byte).filter(byte => ![9, 10, 13, 26, 27, 8].includes(byte))),
]);

// Writes `text` to a file and makes its image with `options`; returns the image's path.
function ImageOf(name, text, options = []) {
  const input = join(folder, name);
  writeFileSync(input, text);
  const output = `${input}.svg`;
  execFileSync(command, ['-q', '--svg', ...options, input, output]);
  return output;
}

// The image's own elements, each with the attributes it may carry.
const ImageElements = {
  svg: ['xmlns', 'width', 'height', 'viewBox', 'font-family', 'font-size', 'xml:space', 'data-author', 'data-font'],
  title: [], style: [], rect: ['x', 'y', 'width', 'height', 'fill'], text: ['x', 'y', 'textLength', 'lengthAdjust'],
  tspan: ['class'],
};

describe('the --svg image', () => {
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

  // What the image shows: whether it parsed, its size, its elements, its
  // rectangles with their computed fills, and each character of its text
  // with where it starts, how wide it is drawn, its fill and its animation;
  // and, if asked, a screenshot.
  async function Shown(path, { reducedMotion = true, screenshot = false } = {}) {
    const page = await browser.newPage();
    const requests = [];
    page.on('request', request => {
      if (request.url() !== pathToFileURL(path).href)
        requests.push(request.url());
    });
    await page.emulateMediaFeatures([{ name: 'prefers-reduced-motion', value: reducedMotion ? 'reduce' : 'no-preference' }]);
    await page.goto(pathToFileURL(path).href);
    const shown = await page.evaluate(() => {
      const svg = document.documentElement;
      const rects = [...document.querySelectorAll('rect')].map(rect => ({
        x: rect.x.baseVal.value, y: rect.y.baseVal.value, width: rect.width.baseVal.value,
        height: rect.height.baseVal.value, fill: getComputedStyle(rect).fill }));
      const characters = [];
      for (const text of document.querySelectorAll('text')) {
        // The element that gives each character its colours: a run's, or the text's own.
        const spans = [...text.childNodes].flatMap(node =>
          Array.from(node.textContent, () => node.nodeType === Node.TEXT_NODE ? text : node));
        const all = text.textContent;
        for (let at = 0; at < text.getNumberOfChars(); ++at) {
          const start = text.getStartPositionOfChar(at);
          const style = getComputedStyle(spans[at]);
          characters.push({ character: all[at], x: start.x, y: start.y, width: text.getExtentOfChar(at).width,
            fill: style.fill, animation: style.animationName });
        }
      }
      const elements = [...document.querySelectorAll('*')].map(element => ({
        name: element.localName, namespace: element.namespaceURI,
        attributes: [...element.attributes].map(attribute => attribute.name) }));
      return { parsed: svg.localName === 'svg' && document.querySelector('parsererror') === null,
        size: ['width', 'height', 'viewBox'].map(name => svg.getAttribute(name)), rects, characters, elements,
        title: document.querySelector('title')?.textContent ?? null, ran: window.ran ?? null };
    });
    const picture = screenshot ? DecodePng(Buffer.from(await page.screenshot({ type: 'png' }))) : null;
    await page.close();
    return { ...shown, requests, picture };
  }

  // Every cell of the grid shows in the image as it does on the page: its
  // background from the rectangles that cover it, its character, drawn on
  // its own cell in its foreground, or nothing where the page shows none.
  function AssertShowsGrid(shown, grid, width, { ice = false, reducedMotion = true } = {}) {
    assert.ok(shown.parsed, 'the image parsed');
    const rows = grid.length;
    assert.deepEqual(shown.size, [`${8 * width}`, `${16 * rows}`, `0 0 ${8 * width} ${16 * rows}`]);
    const backgrounds = grid.map(row => row.map(() => null));
    for (const rect of shown.rects) {
      const where = `the rectangle at ${rect.x}, ${rect.y}`;
      assert.ok(rect.x % 8 === 0 && rect.y % 16 === 0 && rect.width % 8 === 0 && rect.height % 16 === 0, where);
      for (let y = rect.y / 16; y < (rect.y + rect.height) / 16; ++y)
        for (let x = rect.x / 8; x < (rect.x + rect.width) / 8; ++x)
          backgrounds[y][x] = rect.fill;
    }
    const drawn = grid.map(row => row.map(() => null));
    for (const seen of shown.characters) {
      const column = Math.round(seen.x / 8), row = Math.round((seen.y - Baseline) / 16);
      const where = `${JSON.stringify(seen.character)} at ${seen.x}, ${seen.y}`;
      assert.ok(Math.abs(seen.x - 8 * column) < 0.05 && Math.abs(seen.y - Baseline - 16 * row) < 0.05, where);
      assert.ok(Math.abs(seen.width - 8) < 0.05, `${where}: ${seen.width} wide`);
      assert.ok(row < rows && column < width && drawn[row][column] === null, where);
      drawn[row][column] = seen;
    }
    grid.forEach((row, y) => row.forEach((cell, x) => {
      const where = `row ${y}, column ${x}`;
      const expected = ExpectedLook(cell, ice);
      assert.equal(backgrounds[y][x], expected.background, where);
      const character = CharacterOf(cell.byte);
      const seen = drawn[y][x];
      if (character === ' ' || expected.colour === 'rgba(0, 0, 0, 0)') {
        assert.ok(seen === null || seen.character === ' ', `${where}: ${seen?.character} drawn`);
        return;
      }
      assert.equal(seen?.character, character, where);
      assert.equal(seen.fill, Rgb(Vga[cell.fg]), where);
      assert.equal(seen.animation, cell.blink && !ice && !reducedMotion ? 'k' : 'none', where);
    }));
  }

  function AssertOnlyTheImagesElements(shown) {
    for (const element of shown.elements) {
      assert.equal(element.namespace, 'http://www.w3.org/2000/svg', `<${element.name}>`);
      assert.ok(element.name in ImageElements, `an element <${element.name}>`);
      for (const attribute of element.attributes)
        assert.ok(ImageElements[element.name].includes(attribute), `${attribute} of <${element.name}>`);
    }
    assert.equal(shown.ran, null, 'nothing ran');
    assert.deepEqual(shown.requests, [], 'nothing was fetched');
  }

  test('the sample shows as the grid, titled with its file name, as the README shows it', async () => {
    const text = readFileSync(join(root, 'examples', 'welcome.txt'));
    const path = ImageOf('welcome.txt', text);
    const shown = await Shown(path);
    AssertShowsGrid(shown, GridOf(text), 80);
    AssertOnlyTheImagesElements(shown);
    assert.equal(shown.title, 'welcome.txt');
    assert.equal(readFileSync(path, 'latin1'), readFileSync(join(root, 'docs', 'welcome.svg'), 'latin1'),
      'docs/welcome.svg is what the command makes of the sample');
  });

  test('random screens show as their grids at 1, 80, 132 and 1000 columns, with and without iCE colours', async () => {
    for (let seed = 1; seed <= 8; ++seed) {
      const text = RandomScreen(seed, 3000);
      const ice = seed % 2 === 0, width = [1, 80, 132, 1000][seed % 4];
      const path = ImageOf(`random${seed}.txt`, text, [...(ice ? ['--ice'] : []), `--width=${width}`]);
      const shown = await Shown(path);
      AssertShowsGrid(shown, GridOf(text, width), width, { ice });
      AssertOnlyTheImagesElements(shown);
    }
  });

  test('a hostile screen adds no element and runs nothing, and a hostile name is the title as text', async () => {
    const name = '<title><script>window.ran=5<script>"&amp; ]]>javascript: \x01.txt';
    const path = ImageOf(name, Hostile);
    const shown = await Shown(path);
    AssertShowsGrid(shown, GridOf(Hostile), 80);
    AssertOnlyTheImagesElements(shown);
    assert.equal(shown.title, name.replace('\x01', '\ufffd'));
  });

  test('blinking text blinks, unless the reader asks for less motion', async () => {
    const text = Buffer.from('@9E@blink@07@ steady');
    const path = ImageOf('blink.txt', text);
    for (const reducedMotion of [false, true])
      AssertShowsGrid(await Shown(path, { reducedMotion }), GridOf(text), 80, { reducedMotion });
  });

  test('the frames of box drawing meet from row to row, and full blocks are solid', async () => {
    // A column of double verticals, three rows high, in white on blue, with a block beside it.
    const text = Buffer.from('@1F@\xba\xdb@07@\r\n@1F@\xba\xdb@07@\r\n@1F@\xba\xdb@07@\r\n', 'latin1');
    const shown = await Shown(ImageOf('frames.txt', text, ['-w', '4']), { screenshot: true });
    const { picture } = shown;
    // The strokes run from the top of the first row to the bottom of the last: each column of the
    // frame's cells is one colour all the way down, with no seam where two rows meet.
    for (let x = 0; x < 8; ++x)
      for (let y = 1; y < 48; ++y)
        assert.equal(picture.at(x, y).toString(16), picture.at(x, 0).toString(16), `the frame's pixel at ${x}, ${y}`);
    const strokes = Array.from({ length: 8 }, (_, x) => picture.at(x, 0)).filter(colour => colour !== Vga[1]);
    assert.ok(strokes.length >= 2, 'the frame shows');
    for (let y = 0; y < 48; ++y)
      for (let x = 8; x < 16; ++x)
        assert.equal(picture.at(x, y).toString(16), Vga[15].toString(16), `the block's pixel at ${x}, ${y}`);
  });
});
