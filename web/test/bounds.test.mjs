// The module's buffers hold a page with a title of any length at any width,
// whole and in pieces; a blank title gives the default one, and a title
// with a NUL, which C cannot take, is refused.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { convert, Converter } from '../at2ansi.js';

const Escaped = { '<': '&lt;', '"': '&quot;', '&': '&amp;' };

function Text(bytes) {
  return new TextDecoder().decode(bytes);
}

function TitleOf(page) {
  return page.slice(page.indexOf('<title>') + 7, page.indexOf('</title>'));
}

// A module of its own, in a memory of its own, for each case, as a write
// past a buffer shows where the memory is least.
let instances = 0;

async function FreshModule() {
  return import(`../at2ansi.js?instance=${++instances}`);
}

test('a page holds a title of any length at any width', async () => {
  for (const [markup, reference] of Object.entries(Escaped)) {
    for (const length of [1, 7, 3000, 5000, 100000]) {
      const title = markup.repeat(length);
      for (const width of [1, 2, 3, 80, 132, 1000]) {
        const { convert } = await FreshModule();
        const page = Text(convert('hi', { html: true, width, title }));
        assert.equal(TitleOf(page), reference.repeat(length), `${length} of ${markup}, width ${width}`);
        assert.ok(page.endsWith('</html>\n'), `${length} of ${markup}, width ${width}`);
      }
      const converter = new Converter({ html: true, width: 1, title });
      const pieces = [...'@1F@hi\x1b[99B@CLS@'].map((piece) => converter.push(piece));
      pieces.push(converter.finish());
      converter.free();
      assert.equal(Text(Buffer.concat(pieces)), Text(convert('@1F@hi\x1b[99B@CLS@', { html: true, width: 1, title })));
    }
  }
});

test('a blank title gives the default one', () => {
  for (const title of [undefined, '', ' ', ' \t\r\n '])
    assert.equal(TitleOf(Text(convert('hi', { html: true, title }))), 'screen', JSON.stringify(title));
});

test('a title with a NUL is refused', () => {
  for (const title of ['\0', 'a\0<b>', 'title\0'])
    for (const make of [() => convert('hi', { html: true, title }), () => new Converter({ html: true, title })])
      assert.throws(make, { name: 'RangeError', message: /title.*NUL/ }, JSON.stringify(title));
});
